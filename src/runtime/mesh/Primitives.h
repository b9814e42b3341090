#pragma once
#include "runtime/mesh/Mesh.h"

namespace ls {

// The basic shapes, centred like the level data expects: a unit box and a sphere of diameter 1
// about the origin, a cylinder and a capsule of height 2 and diameter 1 about the origin, a cone
// of height 1 standing on the origin, a 10 × 10 plane and a 1 × 1 quad lying at y = 0.
class Primitives {
public:
    static Mesh Box();
    static Mesh Cylinder(int segments = 12);
    static Mesh Cone(int segments = 12);
    static Mesh Sphere(int rings = 6, int segments = 10);
    static Mesh Capsule(int rings = 3, int segments = 10);
    static Mesh Plane();
    static Mesh Quad();
};

}  // namespace ls
