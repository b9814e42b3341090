#pragma once
#include <cstdint>

#include "runtime/core/MathUtil.h"

namespace ls {

class TriangleMesh;

// A collider's shape placed in the world, the form every exact test works on. Spheres and
// capsules are a core (point or segment) with a radius; boxes are oriented; meshes keep their
// triangles in world space.
struct WorldShape {
    enum class Kind : uint8_t { Sphere, Capsule, Box, Mesh };
    Kind kind = Kind::Sphere;
    Vec3 p0{0.0f};    // sphere centre, capsule segment start, box centre
    Vec3 p1{0.0f};    // capsule segment end (equals p0 for a sphere)
    float radius = 0.0f;
    Vec3 axis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};  // box axes (unit)
    Vec3 half{0.0f};  // box half extents along its axes
    const TriangleMesh* mesh = nullptr;
    Vec3 aabbMin{0.0f};
    Vec3 aabbMax{0.0f};

    // Defined in this header: a moving collider's shape is built anew every step it moves.
    void ComputeBounds();
};

inline void WorldShape::ComputeBounds() {
    switch (kind) {
        case Kind::Sphere:
        case Kind::Capsule:
            aabbMin = glm::min(p0, p1) - Vec3(radius);
            aabbMax = glm::max(p0, p1) + Vec3(radius);
            break;
        case Kind::Box: {
            Vec3 ext{0.0f};
            for (int i = 0; i < 3; ++i) ext += glm::abs(axis[i]) * half[i];
            aabbMin = p0 - ext;
            aabbMax = p0 + ext;
            break;
        }
        case Kind::Mesh:
            break;  // the mesh sets its own bounds
    }
}

}  // namespace ls
