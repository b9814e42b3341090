#pragma once
#include <string>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

class GameMapGenerator;

// Keeps a level's fixed objects in place on the generated map, whatever size the player chose in
// the menu. At Start the object moves to the centre of the middle cell of the map's south border
// (the side that faces the camera) plus `Offset`: the pond and the billboard on the city's edge.
// With `OnRoad` it goes instead to the centre of the inner road cell nearest to that point (the
// first in scan order among equals), raised by Offset.y: a group that must stand on walkable
// ground. Without a generator in the level, or without roads for `OnRoad`, the object stays
// where the level put it.
//
// With `OnRoad` and a `ClearOfTag`, the object lands instead on the road point nearest to that
// point (on a grid of `ClearStep` units over the road cells) that lies at least `ClearRadius`
// from every object carrying the tag, with the square of half-width `ClearSpread` around it on
// road cells only: a horde let out there neither lands among the civilians nor inside a block.
// When no road point is that clear, it takes the one farthest from them.
class MapEdgeAnchor : public Behaviour {
public:
    Vec3 Offset{0.0f};
    bool OnRoad = false;
    std::string ClearOfTag;
    float ClearRadius = 0.0f;
    float ClearSpread = 0.0f;
    float ClearStep = 1.0f;

    void Start() override;

private:
    bool LandClear(const GameMapGenerator& gen, const Vec3& anchor, Vec3& at) const;
};

}  // namespace ls
