/*
 * Turns the collider into a world-space sphere whose core is a single point. Absolute scale and
 * radius keep negative values harmless: radius 0.5 under scale (1, -3, 2) gives 1.5.
 */
#include "runtime/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(SphereCollider) {
    c.Base<Collider>();
    c.Field("radius", &SphereCollider::radius);
}

void SphereCollider::BuildWorldShape(WorldShape& out) const {
    const GameObject& o = gameObject();
    const Vec3 s = glm::abs(o.lossyScale());
    out.kind = WorldShape::Kind::Sphere;
    out.p0 = out.p1 = o.TransformPoint(center);
    out.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
    out.mesh = nullptr;
    out.ComputeBounds();
}

}  // namespace ls
