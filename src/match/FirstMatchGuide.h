#pragma once
#include <string>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

class GameController;

// The first match's guide: a card that says how a match is played (place units before the
// start, then start; the helicopter saves the civilians; what the buttons do). It shows at every
// level start until the player dismisses it once; the dismissal is kept in the settings store
// under `storeKey`, and nothing else is ever written there. The HUD's help button brings the
// card back without touching the store. The end of the match puts the card away (the end panel
// is what the player reads then), again without a write.
class FirstMatchGuide : public Behaviour {
public:
    Ref<GameController> gameController;
    ObjectRef overlay;
    std::string storeKey = "ls_GuideDismissed";
    // The card is on screen (the dump shows it).
    bool shown = false;
    // The player has dismissed it, in this match or an earlier one.
    bool dismissed = false;

    void Awake() override;
    void Update() override;

    // "Got it": hides the card and remembers that for every later match.
    void Dismiss();
    // The help button: shows the card again (the stored dismissal stands).
    void Show();

private:
    void SetShown(bool on);
    bool MatchOver() const;
};

}  // namespace ls
