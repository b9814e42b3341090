#pragma once
#include <cstdint>

#include "match/GameController.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

// How far the player has come through the campaign: winning a level opens the one after it, and
// the store keeps the highest level so reached. A lost match, or winning an earlier level again,
// never lowers it, and no other key is touched.
class CampaignProgress : public Behaviour {
public:
    static constexpr const char* kKey = "ls_CampaignLevel";

    Ref<GameController> gameController;
    bool recorded = false;  // this level's match has ended and been looked at

    void Awake() override;
    void Update() override;

    // The highest level reached once `wonLevel` is won, given what the store held (0 for nothing).
    static int32_t Reached(int32_t stored, int32_t wonLevel);
};

}  // namespace ls
