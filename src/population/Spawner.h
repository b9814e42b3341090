#pragma once
#include <cstdint>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Template.h"

namespace ls {

// Releases copies of a template in timed bursts around itself, for ever or up to a number of
// attempts, and, when asked to, only once the match is running. Zombie spawners of the city
// carry one.
class Spawner : public Behaviour {
public:
    bool OnlyIfGameStarted = false;
    float SpawnerTime = 0.0f;
    float _Time = 0.0f;
    TemplateRef SpawnerPrefab;
    int32_t SpawnerMax = 0;
    int32_t SpawnerEnities = 0;
    bool RandomAmount = false;
    int32_t MaxAmount = 0;
    float SpawnRadius = 0.0f;

    void Start() override;
    void Update() override;

private:
    void SpawnStep();
    void FixedBurst();
    void RandomBurst();
    void SpawnAttempt();
};

}  // namespace ls
