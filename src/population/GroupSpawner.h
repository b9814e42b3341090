#pragma once
#include <cstdint>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Template.h"

namespace ls {

// A crowd that appears when the match starts: SpawnValue copies of SpawnPrefab scattered over a
// square around the spawner, which then removes itself. The match controller calls Spawn.
class GroupSpawner : public Behaviour {
public:
    TemplateRef SpawnPrefab;
    int32_t SpawnValue = 0;
    float _radius = 0.0f;

    void Spawn();
};

}  // namespace ls
