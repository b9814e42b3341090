#pragma once
#include "match/GameController.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

// The level's opening card (its name and what it asks of the player), on screen while the player
// sets up and gone once the match starts, when the map needs the room.
class LevelIntro : public Behaviour {
public:
    ObjectRef panel;
    Ref<GameController> gameController;

    void Awake() override;
    void Update() override;
};

}  // namespace ls
