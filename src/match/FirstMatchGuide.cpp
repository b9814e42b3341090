/*
 * Shows or hides the overlay card and keeps the player's dismissal in the settings store. Awake
 * decides the first state from the store, and later changes go through SetShown, which keeps the
 * shown flag and the overlay in step. Update can only hide the card, when GameController reports
 * GameOver.
 */
#include "match/FirstMatchGuide.h"

#include "match/GameController.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

LS_CLASS(FirstMatchGuide) {
    c.Field("gameController", &FirstMatchGuide::gameController);
    c.Field("overlay", &FirstMatchGuide::overlay);
    c.Field("storeKey", &FirstMatchGuide::storeKey);
    c.Field("shown", &FirstMatchGuide::shown);
    c.Field("dismissed", &FirstMatchGuide::dismissed);
    c.Method<&FirstMatchGuide::Dismiss>("Dismiss");
    c.Method<&FirstMatchGuide::Show>("Show");
}

void FirstMatchGuide::Awake() {
    if (!gameController) gameController = scene().FindFirst<GameController>(true);
    const SettingsStore* store = scene().store();
    dismissed = store && !storeKey.empty() && store->HasKey(storeKey) && store->GetInt(storeKey) != 0;
    SetShown(!dismissed);
}

void FirstMatchGuide::Dismiss() {
    SetShown(false);
    // After Show has brought the card back, a further dismissal hides it without writing to the
    // store again.
    if (dismissed) return;
    dismissed = true;
    SettingsStore* store = scene().store();
    if (!store || storeKey.empty()) return;
    store->SetInt(storeKey, 1);
    if (!store->Save()) scene().log().Warning("settings: the guide's dismissal not saved: " + store->lastError());
}

void FirstMatchGuide::Update() {
    if (shown && MatchOver()) SetShown(false);
}

void FirstMatchGuide::Show() {
    // Refused after the match, when Update would hide the card again on its next run.
    if (!MatchOver()) SetShown(true);
}

bool FirstMatchGuide::MatchOver() const {
    const GameController* game = gameController.get();
    return game && game->GameOver;
}

void FirstMatchGuide::SetShown(bool on) {
    shown = on;
    if (GameObject* o = overlay.get()) o->SetActive(on);
}

}  // namespace ls
