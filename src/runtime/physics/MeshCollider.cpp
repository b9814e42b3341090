/*
 * Builds a mesh collider's world-space triangles from its own list or, when that is empty, from
 * the first component that can supply them.
 */
#include "runtime/physics/MeshCollider.h"

#include "runtime/physics/CollisionMeshSource.h"
#include "runtime/physics/TriangleMesh.h"
#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(MeshCollider) {
    c.Base<Collider>();
    c.Field("triangles", &MeshCollider::triangles);
}

void MeshCollider::BuildWorldShape(WorldShape& out) const {
    const GameObject& o = gameObject();
    std::vector<Vec3> local = triangles;
    if (local.empty()) {
        for (const auto& comp : o.components())
            if (auto* src = dynamic_cast<const CollisionMeshSource*>(comp.get())) {
                src->CollisionTriangles(local);
                break;
            }
    }
    const Mat4 m = o.localToWorld();
    // The offset is added before the matrix, so it turns and scales with the object.
    for (Vec3& p : local) p = Vec3(m * Vec4(p + center, 1.0f));
    mesh_ = std::make_shared<TriangleMesh>(std::move(local));
    out.kind = WorldShape::Kind::Mesh;
    // Borrowed from mesh_: the next build replaces the mesh, so an older shape must not be used
    // after it.
    out.mesh = mesh_.get();
    out.p0 = out.p1 = o.position();
    out.radius = 0.0f;
    out.aabbMin = mesh_->boundsMin();
    out.aabbMax = mesh_->boundsMax();
}

}  // namespace ls
