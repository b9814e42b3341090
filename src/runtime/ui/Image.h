#pragma once
#include <cstdint>
#include <string>

#include "runtime/render/NamedEnum.h"
#include "runtime/ui/Graphic.h"

namespace ls {

enum class FillMethod : int32_t { none, horizontal, vertical, radial360 };
EnumNameList<FillMethod> EnumNames(FillMethod);
template <>
struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod> {};

// A coloured rectangle or a named sprite, optionally only partly filled (roster recharge).
//
// Renderer: draw `sprite` (a generated icon by name; empty = solid colour) in ScreenRect(),
// tinted by `color`. With a fill method only the part given by fillAmount (0..1) shows:
//   horizontal: from the left edge (fillOrigin 0) or the right edge (1);
//   vertical:   from the bottom (0) or the top (1);
//   radial360:  a pie about the centre starting at the bottom (0), right (1), top (2) or left (3),
//               sweeping clockwise when fillClockwise, else anticlockwise.
class Image : public Graphic {
public:
    std::string sprite;
    FillMethod fillMethod = FillMethod::none;
    int32_t fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;

    void SetFillAmount(float amount);  // clamped to 0..1
    // The fill amount the renderer should use: 1 without a fill method.
    float shownFill() const;
};

}  // namespace ls
