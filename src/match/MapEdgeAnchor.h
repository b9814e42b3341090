#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Keeps a level's fixed props (the pond and the billboard on the city's edge) on the generated
// map's south border, the side that faces the camera, whatever size the player chose in the
// menu: at Start the object moves to the centre of that border's middle cell plus `Offset`.
// Without a generator in the level the object stays where the level put it.
class MapEdgeAnchor : public Behaviour {
public:
    Vec3 Offset{0.0f};

    void Start() override;
};

}  // namespace ls
