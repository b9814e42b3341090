/*
 * Waits for the GameController to report the end of the match, then raises the stored campaign
 * level if the goal of saved civilians was met. Awake finds the controller, and Update does the
 * rest once, behind the recorded flag.
 */
#include "match/CampaignProgress.h"

#include <algorithm>
#include <limits>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

LS_CLASS(CampaignProgress) {
    c.Field("gameController", &CampaignProgress::gameController);
    c.Field("recorded", &CampaignProgress::recorded);
}

int32_t CampaignProgress::Reached(int32_t stored, int32_t wonLevel) {
    // A hand-edited store may hold anything; the top level index cannot overflow the next one.
    const int32_t next = wonLevel < std::numeric_limits<int32_t>::max() ? wonLevel + 1 : wonLevel;
    // With 5 stored, winning level 2 gives max(5, 3) and keeps 5; winning level 5 gives 6.
    return std::max(stored, next);
}

void CampaignProgress::Awake() { gameController = scene().FindFirst<GameController>(); }

void CampaignProgress::Update() {
    const GameController* gc = gameController.get();
    if (recorded || !gc || !gc->GameOver) return;
    // Set before the goal is tested, so a lost match is looked at just once as well.
    recorded = true;
    if (gc->HumanSaved < gc->HumanSaveGoal) return;
    SettingsStore* store = scene().store();
    if (!store) return;
    const int32_t stored = store->HasKey(kKey) ? store->GetInt(kKey) : 0;
    const int32_t reached = Reached(stored, scene().levelIndex());
    if (reached == stored && store->HasKey(kKey)) return;
    store->SetInt(kKey, reached);
    if (!store->Save() && store->persistent())
        scene().log().Warning("the campaign progress could not be saved: " + store->lastError());
}

}  // namespace ls
