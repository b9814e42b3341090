#pragma once
#include <memory>
#include <vector>

#include "runtime/physics/Collider.h"

namespace ls {

class TriangleMesh;

// Triangles in the object's local space, three points each, from the level data; when the list
// is empty they come from a CollisionMeshSource component on the same object. Always static.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> triangles;

    MeshCollider() = default;
    MeshCollider(const MeshCollider& other) : Collider(other), triangles(other.triangles) {}

    void BuildWorldShape(WorldShape& out) const override;
    bool staticOnly() const override { return true; }

private:
    mutable std::shared_ptr<TriangleMesh> mesh_;  // world-space copy, remade when the object moves
};

}  // namespace ls
