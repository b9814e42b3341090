/*
 * Checks the civilian list every frame of a running match and ends the match when no live object
 * remains in it. Awake looks up both controllers once, and Update does nothing while either is
 * missing.
 */
#include "match/LastCivilianWatch.h"

#include <algorithm>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "support/UnitHelicopter.h"

namespace ls {

LS_CLASS(LastCivilianWatch) {
    c.Field("gameController", &LastCivilianWatch::gameController);
    c.Field("unitController", &LastCivilianWatch::unitController);
}

void LastCivilianWatch::Awake() {
    gameController = scene().FindFirst<GameController>();
    unitController = scene().FindFirst<UnitController>();
    if (!gameController.get() || !unitController.get())
        scene().log().Error("LastCivilianWatch: the level has no GameController and UnitController to watch");
}

void LastCivilianWatch::Update() {
    GameController* gc = gameController.get();
    const UnitController* units = unitController.get();
    // Outside a running match an empty list means nothing, so the check must come first.
    if (!gc || !units || !gc->GameStarted || gc->GameOver) return;
    // The list is purged once a frame; a civilian bitten or boarded earlier in this one is gone already.
    const bool anyLeft = std::any_of(units->Humans.begin(), units->Humans.end(), [](const ObjectRef& h) {
        const GameObject* o = h.get();
        return o && !o->destroyed();
    });
    // An empty list also makes any_of false, so it counts as nobody left.
    if (anyLeft) return;
    for (UnitHelicopter* heli : scene().FindAll<UnitHelicopter>())
        if (heli->evacuation) heli->EndEvac();
    gc->EndGame();
}

}  // namespace ls
