#pragma once
#include <vector>

#include "runtime/core/MathUtil.h"

namespace ls {

// Implemented by a component that makes geometry (a procedural mesh) so that a MeshCollider
// without triangles of its own can take them from it.
class CollisionMeshSource {
public:
    virtual ~CollisionMeshSource() = default;
    // Appends triangles, three points each, in the object's local space.
    virtual void CollisionTriangles(std::vector<Vec3>& points) const = 0;
};

}  // namespace ls
