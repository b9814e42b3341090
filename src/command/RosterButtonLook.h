#pragma once
#include <vector>

#include "menu/StringLang.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Text.h"

namespace ls {

class UnitController;

// The small number on each roster button that the roster's own looks leave out: how many more
// soldiers, snipers or vehicles may still be placed before the start, and the seconds of
// recharge left while a kind charges. Mines and charges keep the roster's own count label,
// so a button never shows two numbers.
class RosterButtonLook : public Behaviour {
public:
    Ref<UnitController> unitController;
    // One label per roster entry, in roster order (an empty reference skips the entry).
    std::vector<Ref<Text>> labels;
    // "{s}" is the whole seconds left, rounded up.
    StringLang rechargeFormat;

    void Awake() override;
    void Update() override;
};

}  // namespace ls
