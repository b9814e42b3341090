#pragma once
#include <cstdint>
#include <string>

#include "runtime/render/NamedEnum.h"
#include "runtime/ui/Graphic.h"

namespace ls {

enum class TextAlignment : int32_t {
    upperLeft, upperCenter, upperRight, middleLeft, middleCenter, middleRight, lowerLeft, lowerCenter, lowerRight
};
EnumNameList<TextAlignment> EnumNames(TextAlignment);
template <>
struct FieldTraits<TextAlignment> : NamedEnumTraits<TextAlignment> {};

// A text label (UTF-8, Latin and Cyrillic). Does not catch the pointer unless told to.
//
// Renderer: draw `text` inside ScreenRect() at fontSize reference pixels (times
// Widget::ScreenScale()), in `color`, bold when asked, placed by `alignment`; '\n' breaks lines,
// long lines wrap at the rectangle's width. With maxLines above 0 only the last maxLines lines
// (after wrapping) show: a status area keeps its newest lines inside its box. A final '\n' adds
// no empty line.
class Text : public Graphic {
public:
    std::string text;
    int32_t fontSize = 14;
    TextAlignment alignment = TextAlignment::upperLeft;
    bool bold = false;
    int32_t maxLines = 0;

    Text() {
        color = Vec4(0.196f, 0.196f, 0.196f, 1.0f);
        raycastTarget = false;
    }
    void SetText(const std::string& t) { text = t; }
};

}  // namespace ls
