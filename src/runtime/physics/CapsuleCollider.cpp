/*
 * Turns a capsule's radius, height and axis into a world segment from p0 to p1 with a radius round
 * it.
 */
#include "runtime/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(CapsuleCollider) {
    c.Base<Collider>();
    c.Field("radius", &CapsuleCollider::radius);
    c.Field("height", &CapsuleCollider::height);
    c.Field("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::BuildWorldShape(WorldShape& out) const {
    const GameObject& o = gameObject();
    const Vec3 s = glm::abs(o.lossyScale());
    // An out-of-range direction would index past the vectors' three components.
    const int axis = std::clamp<int32_t>(direction, 0, 2);
    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    Vec3 unit{0.0f};
    unit[axis] = 1.0f;
    out.kind = WorldShape::Kind::Capsule;
    out.radius = std::fabs(radius) * std::max(s[a1], s[a2]);
    // Radius 0.5 and height 2 at scale 1 leave 0.5 each side of the centre; a height below the
    // diameter gives 0, a sphere.
    const float halfSegment = std::max(0.0f, 0.5f * std::fabs(height) * s[axis] - out.radius);
    const Vec3 c = o.TransformPoint(center);
    const Vec3 d = o.rotation() * unit * halfSegment;
    out.p0 = c - d;
    out.p1 = c + d;
    out.mesh = nullptr;
    out.ComputeBounds();
}

}  // namespace ls
