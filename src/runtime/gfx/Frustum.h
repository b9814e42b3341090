#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

// The six planes (xyz normal pointing in, w distance) of a view-projection's volume.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& viewProjection);
    // True when a sphere reaches into the volume (conservative near the corners).
    bool Touches(const Vec3& centre, float radius) const;
};

}  // namespace ls
