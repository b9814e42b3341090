#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/ui/Graphic.h"

namespace ls {

// A picture that code draws: flat rectangles and lines in the widget's rectangle, in fractions
// of it (0..1, from the bottom left), drawn in list order and cut to the rectangle. For maps and
// charts that change while the game runs; whoever fills it decides how often, and its size is
// what it costs to draw (the owner keeps it bounded, not the renderer).
//
// Renderer: inside ScreenRect(), fill each rect, then draw each line `width` reference pixels
// wide, every colour multiplied by `color`.
class ShapeList : public Graphic {
public:
    struct Rect {
        Vec2 min{0.0f}, max{0.0f};
        Vec4 color{1.0f};
    };
    struct Line {
        Vec2 a{0.0f}, b{0.0f};
        Vec4 color{1.0f};
        float width = 1.0f;
    };

    std::vector<Rect> rects;
    std::vector<Line> lines;
    // Raised by every refill, so a renderer may cache what it built from the lists.
    uint32_t version = 0;

    void Clear() {
        rects.clear();
        lines.clear();
    }
};

}  // namespace ls
