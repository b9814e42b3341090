/*
 * Turns a sensing report into a detonation: Start looks up the GameController, SeeNewObject
 * filters reports by match state and tag, and Explode hands the mine to the DetonateCharge it
 * shares with UnitC4.
 */
#include "support/UnitMine.h"

#include "match/GameController.h"
#include "population/GameTags.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "support/UnitC4.h"

namespace ls {

LS_CLASS(UnitMine) {
    c.Field("ExplosionPrefab", &UnitMine::ExplosionPrefab);
    c.Field("gameController", &UnitMine::gameController);
    c.Method<&UnitMine::SeeNewObject>("SeeNewObject");
    c.Method<&UnitMine::Explode>("Explode");
}

namespace {

bool SetsOffMine(const GameObject& obj) {
    return obj.CompareTag(tags::Zombie()) || obj.CompareTag(tags::Human()) || obj.CompareTag(tags::Vehicle());
}

}  // namespace

void UnitMine::Start() {
    gameController = scene().FindFirst<GameController>(true);
    if (!gameController) scene().log().Error("UnitMine on \"" + gameObject().name() + "\": the level has no GameController");
}

void UnitMine::SeeNewObject(GameObject* obj) {
    // Laid before the start, a mine must survive the civilians and zombies already standing about.
    const GameController* game = gameController.get();
    // A missing controller counts as a match not yet started, so sensing cannot set the mine off.
    // A direct call to Explode skips this check.
    if (!game || !game->GameStarted) return;
    if (obj && SetsOffMine(*obj)) Explode();
}

void UnitMine::Explode() { DetonateCharge(*this, ExplosionPrefab); }

}  // namespace ls
