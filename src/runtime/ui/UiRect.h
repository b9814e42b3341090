#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

// An axis-aligned rectangle in pixels, origin at the bottom-left, y up.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Edges inclusive at the bottom-left, exclusive at the top-right, so neighbours never both hit.
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
};

}  // namespace ls
