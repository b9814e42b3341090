#pragma once
#include "runtime/ui/Graphic.h"

namespace ls {

// A plain background rectangle. The object's active flag shows and hides the panel with
// everything on it; its sibling order is its drawing order.
//
// Renderer: fill ScreenRect() with `color` (times any button tint).
class Panel : public Graphic {
public:
    Panel() { color = Vec4(1.0f, 1.0f, 1.0f, 0.4f); }
};

}  // namespace ls
