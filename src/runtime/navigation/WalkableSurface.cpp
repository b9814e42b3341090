/*
 * Exposes a ground box's size and walkable flag as class fields and turns the box into world-space
 * corners through its object's transform.
 */
#include "runtime/navigation/WalkableSurface.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/GameObject.h"

namespace ls {

LS_CLASS(WalkableSurface) {
    c.Field("size", &WalkableSurface::size);
    c.Field("walkable", &WalkableSurface::walkable);
}

void WalkableSurface::WorldCorners(Vec3 out[8]) const {
    const Vec3 h = size * 0.5f;
    // A size of (4, 2, 6) gives corners at x ±2, z ±3.
    const Vec3 local[4] = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
    const GameObject& o = gameObject();
    for (int i = 0; i < 4; ++i) {
        out[i] = o.TransformPoint(local[i] + Vec3(0, -h.y, 0));
        out[i + 4] = o.TransformPoint(local[i] + Vec3(0, h.y, 0));
    }
}

}  // namespace ls
