#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "command/RosterStatus.h"
#include "command/RosterTip.h"
#include "menu/StringLang.h"
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Text.h"

namespace ls {

class Scene;
class UnitController;

// The roster buttons' tooltip: while the mouse rests on a button (or a finger holds one), a
// panel above the roster bar says what the kind does, whether it can be placed now and why
// not, how many are left and how many seconds of recharge remain, in the interface's language.
// It reads the roster and never changes it; the panel catches no pointer, so the button under
// it works as before.
class RosterTooltip : public Behaviour {
public:
    Ref<UnitController> unitController;
    // The panel (anchored to the canvas's bottom-left corner; its x follows the button).
    ObjectRef tooltip;
    Ref<Text> tooltipTitle;
    Ref<Text> tooltipText;
    std::vector<RosterTip> tips;
    // Seconds of real time before the tooltip shows: the mouse resting, a finger holding.
    float hoverDelay = 0.25f;
    float longPressTime = 0.5f;
    // Keeps the panel this far (reference pixels) from the canvas's left and right sides; the
    // right one keeps it clear of what stands in the bottom-right corner (the camera's minimap).
    float marginLeft = 8.0f;
    float marginRight = 8.0f;

    // Status lines; "{n}" is the number left, "{s}" the seconds of recharge, "{max}" the limit.
    StringLang textReady;
    StringLang textLeft;
    StringLang textAfterStart;
    StringLang textBeforeStartOnly;
    StringLang textLimit;
    StringLang textRecharging;
    StringLang textUsed;
    StringLang textNoneLeft;
    StringLang textMatchOver;

    // The roster entry whose tooltip shows; -1 none.
    int32_t shownUnit = -1;

    void Awake() override;
    void Update() override;

    // The tooltip's body for entry `index` in `language` (2 English, else Russian): what the
    // kind does, then its status. Empty for an entry without a tip.
    std::string BodyFor(int32_t index, int32_t language) const;
    std::string TitleFor(int32_t index, int32_t language) const;
    // The language the interface shows now: the level's Language behaviour, else the stored
    // choice, else English.
    static int32_t CurrentLanguage(const Scene& scene);

private:
    int32_t EntryUnderPointer() const;
    const RosterTip* TipFor(int32_t index) const;
    void Hide();
    void ShowFor(int32_t index);

    int32_t candidate_ = -1;  // the entry the pointer rests on, waiting out the delay
    float waited_ = 0.0f;
    Vec2 fingerLeftMouseAt_{0.0f};
    bool mouseLeftByFinger_ = false;
};

}  // namespace ls
