/*
 * Hides the opening card on the first frame that finds the match started, and logs an error at
 * Awake if no card is set.
 */
#include "match/LevelIntro.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(LevelIntro) {
    c.Field("panel", &LevelIntro::panel);
    c.Field("gameController", &LevelIntro::gameController);
}

void LevelIntro::Awake() {
    gameController = scene().FindFirst<GameController>();
    if (!panel.get()) scene().log().Error("LevelIntro: panel is not set");
}

void LevelIntro::Update() {
    const GameController* gc = gameController.get();
    GameObject* card = panel.get();
    // Testing activeSelf makes later frames do nothing.
    if (gc && card && gc->GameStarted && card->activeSelf()) card->SetActive(false);
}

}  // namespace ls
