/*
 * Each frame writes one short text per roster button, taken from RosterStatus: the recharge
 * seconds, the number still placeable, or nothing. Labels and roster entries are paired by index,
 * so both lists must keep the same order, and the shorter one sets how many are handled.
 */
#include "command/RosterButtonLook.h"

#include "command/RosterStatus.h"
#include "command/RosterTooltip.h"
#include "command/UnitController.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(RosterButtonLook) {
    c.Field("unitController", &RosterButtonLook::unitController);
    c.Field("labels", &RosterButtonLook::labels);
    c.Field("rechargeFormat", &RosterButtonLook::rechargeFormat);
}

void RosterButtonLook::Awake() {
    if (!unitController) unitController = scene().FindFirst<UnitController>(true);
}

void RosterButtonLook::Update() {
    const UnitController* units = unitController.get();
    if (!units) return;
    const int32_t language = RosterTooltip::CurrentLanguage(scene());
    for (size_t i = 0; i < labels.size() && i < units->GameUnits.size(); ++i) {
        Text* label = labels[i].get();
        if (!label) continue;
        const Unit& u = units->GameUnits[i];
        const RosterStatus status = RosterStatus::Of(*units, static_cast<int32_t>(i));
        const Text* ownCount = u.Unit_text_extra.get();
        std::string text;
        if (status.state == RosterStatus::State::Recharging) {
            text = language == 2 ? rechargeFormat.LangEN : rechargeFormat.LangRU;
            const std::string s = std::to_string(status.rechargeSeconds);
            // The 3 is the length of "{s}". The search resumes after the inserted digits, so "{s}
            // / {s}" with 12 becomes "12 / 12".
            for (size_t at = text.find("{s}"); at != std::string::npos; at = text.find("{s}", at + s.size())) text.replace(at, 3, s);
        } else if (status.left >= 0 && status.state == RosterStatus::State::Ready && !(ownCount && !ownCount->text.empty())) {
            text = std::to_string(status.left);
        }
        // Also runs with an empty `text`, which clears a number that no longer applies.
        label->SetText(text);
    }
}

}  // namespace ls
