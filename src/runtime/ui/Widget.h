#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/ui/UiRect.h"

namespace ls {

class Canvas;

// The rectangle of an interface element, laid out like a RectTransform in reference pixels:
// the anchors pick a box inside the parent widget's rectangle (0..1 of it, the canvas being the
// screen), sizeDelta is what the rectangle adds to that box, and anchoredPosition moves the
// pivot from its place in the box. The object's local scale (x, y) scales the rectangle about
// its pivot, and everything below it (animated panels). The object's transform position is not
// used.
//
// Renderer: draw every widget at ScreenRect(): screen pixels, origin bottom-left, y up.
class Widget : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Screen pixels.
    UiRect ScreenRect() const;
    // Screen pixels per reference pixel for this widget's contents (x and y): the canvas's factor
    // times this object's and its ancestors' scales. Text sizes use the y factor.
    Vec2 ScreenScale() const;
    // The nearest Canvas at or above this object (null when the widget is on none).
    Canvas* canvas() const;

    // Lays this widget out inside a parent rectangle (screen pixels) whose reference pixels are
    // `scale` screen pixels each; gives its rectangle and the scale for its own contents.
    void Layout(const UiRect& parent, const Vec2& scale, UiRect& out, Vec2& childScale) const;
};

}  // namespace ls
