#pragma once
#include <cstdint>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"

namespace ls {

class GameController;

// A placed air strike or artillery barrage: after a first delay, shells come down one after
// another at random points of a square around it, each where a vertical ray from high above
// meets the ground or a roof. Points over anything else (a unit, water, the map's border) are
// drawn again at once; points off the map cost one delay.
class AirSupportUnit : public Behaviour {
public:
    // Rays start this high (absolute) and reach down to -10.
    static constexpr float kRayHeight = 300.0f;
    static constexpr float kRayLength = 310.0f;

    float spawnTime = 0.0f;
    float spawnTimeDelay = 0.0f;
    TemplateRef explosionPrefab;
    int32_t maxAmount = 0;
    int32_t amount = 0;
    float spawnRadius = 0.0f;
    std::vector<AssetRef<AudioClip>> audioPrefire;
    Ref<GameController> gameController;

    void Start() override;

    Routine Spawn(float time);
    Routine Sound(float time);
};

}  // namespace ls
