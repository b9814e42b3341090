#include "runtime/gfx/Frustum.h"

namespace ls {

Frustum::Frustum(const Mat4& m) {
    // Gribb and Hartmann: each plane is the last row of the matrix plus or minus another row.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 raw[6] = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(raw[i]));
        planes[i] = len > 1e-12f ? raw[i] / len : Vec4(0, 0, 0, 1);
    }
}

bool Frustum::Touches(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace ls
