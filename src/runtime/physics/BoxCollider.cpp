/*
 * Places a box in the world as a centre, three rotated axes and the half extents along them.
 */
#include "runtime/physics/BoxCollider.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(BoxCollider) {
    c.Base<Collider>();
    c.Field("size", &BoxCollider::size);
}

void BoxCollider::BuildWorldShape(WorldShape& out) const {
    const GameObject& o = gameObject();
    const Quat& r = o.rotation();
    out.kind = WorldShape::Kind::Box;
    out.p0 = o.TransformPoint(center);
    out.axis[0] = r * math::kRight;
    out.axis[1] = r * math::kUp;
    out.axis[2] = r * math::kForward;
    // The absolute value keeps the extents positive under a mirroring scale: size 2 at scale -3
    // gives 3.
    out.half = glm::abs(size * o.lossyScale()) * 0.5f;
    out.p1 = out.p0;
    out.radius = 0.0f;
    out.mesh = nullptr;
    out.ComputeBounds();
}

}  // namespace ls
