#pragma once
#include <cstdint>

#include "runtime/mesh/Mesh.h"

namespace ls {

// The city's pieces. Buildings stand on the origin with their footprint centred on it; walls
// take the material's colour, the roof its second colour and the windows its emission. Road
// pieces are kRoadTile metres square, lying at y = 0 with the road along z (the straight), and
// raised pavements on the sides that have no road.
class CityMeshes {
public:
    static constexpr float kRoadTile = 10.0f;
    static constexpr float kPavementWidth = 1.8f;
    static constexpr float kKerbHeight = 0.15f;
    static constexpr float kFloorHeight = 3.0f;

    // An extruded block with a parapet and a grid of windows on every side, one row per floor.
    // `seed` picks which windows are lit, so two blocks of one size do not glow alike.
    static Mesh Building(float width, float depth, float height, uint32_t seed);

    // Which sides of a road tile continue as road: +z, +x, -z, -x.
    struct RoadSides {
        bool north = false, east = false, south = false, west = false;
    };
    static Mesh Road(RoadSides sides);
    static Mesh RoadStraight() { return Road({true, false, true, false}); }
    static Mesh RoadCorner() { return Road({true, true, false, false}); }
    static Mesh RoadT() { return Road({true, true, false, true}); }
    static Mesh RoadCross() { return Road({true, true, true, true}); }
    static Mesh RoadEnd() { return Road({true, false, false, false}); }
    // A kRoadTile square of pavement (the border and the ground under blocks).
    static Mesh Pavement();
    // A low-poly tree: a trunk and two stacked cones of foliage (second colour).
    static Mesh Tree();
    // A street lamp: a pole with a glowing head (the head is a window-slot face).
    static Mesh Lamp();
};

}  // namespace ls
