#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Declares ground for the walkable mesh: a box centred on the object's position, in its local
// axes (scale included). A walkable box offers its top face; an obstacle box (walkable false)
// is solid and carves the mesh, e.g. a building footprint. Read once, when the mesh is built.
class WalkableSurface : public Behaviour {
public:
    Vec3 size{1.0f, 0.1f, 1.0f};
    bool walkable = true;

    WalkableSurface() = default;
    WalkableSurface(const WalkableSurface& other) : Behaviour(other), size(other.size), walkable(other.walkable) {}

    // The eight corners of the box in world space: bottom face (y-) first, then the top face,
    // each in the order (-x,-z), (+x,-z), (+x,+z), (-x,+z) of the local axes.
    void WorldCorners(Vec3 out[8]) const;
};

}  // namespace ls
