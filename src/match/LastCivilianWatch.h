#pragma once
#include "command/UnitController.h"
#include "match/GameController.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

// Ends the running match once no civilian is left in the city. Civilians who boarded a helicopter
// have already left the civilian list but count as saved only when it flies out, so a helicopter
// still loading is sent off first: ending the match under it would lose everyone on board.
class LastCivilianWatch : public Behaviour {
public:
    Ref<GameController> gameController;
    Ref<UnitController> unitController;

    void Awake() override;
    void Update() override;
};

}  // namespace ls
