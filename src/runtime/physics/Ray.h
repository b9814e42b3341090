#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

// A half-line in world space. Queries normalise the direction themselves, so a camera can pass
// an unnormalised screen ray.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace ls
