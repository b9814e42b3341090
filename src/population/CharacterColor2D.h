#pragma once
#include <vector>

#include "population/SpriteGroup.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Gives every group of sprites its own random colour when the object is created, so a crowd of
// flat figures made from one template does not look like clones.
class CharacterColor2D : public Behaviour {
public:
    std::vector<SpriteGroup> spriteGroups;

    void Start() override;
};

}  // namespace ls
