#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Keeps a level's fixed objects in place on the generated map, whatever size the player chose in
// the menu. At Start the object moves to the centre of the middle cell of the map's south border
// (the side that faces the camera) plus `Offset`: the pond and the billboard on the city's edge.
// With `OnRoad` it goes instead to the centre of the inner road cell nearest to that point (the
// first in scan order among equals), raised by Offset.y: a group that must stand on walkable
// ground. Without a generator in the level, or without roads for `OnRoad`, the object stays
// where the level put it.
class MapEdgeAnchor : public Behaviour {
public:
    Vec3 Offset{0.0f};
    bool OnRoad = false;

    void Start() override;
};

}  // namespace ls
