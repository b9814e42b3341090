#pragma once
#include "runtime/mesh/Mesh.h"

namespace ls {

// The armoured vehicle, facing +z with its belly at y = 0.45 over four wheels: a hull with a
// sloped front plate, dark vision slits, a raised roof with an open hatch ring, and a wheel to
// be placed four times. The hull wears the material's two colours (paint and trim).
class VehicleMesh {
public:
    static constexpr float kWidth = 2.1f;
    static constexpr float kLength = 4.2f;
    static constexpr float kWheelRadius = 0.45f;

    static Mesh Hull();
    // A wheel of radius kWheelRadius, its axle along x through the origin.
    static Mesh Wheel(int segments = 12);
};

}  // namespace ls
