#pragma once
#include "runtime/scene/EventCall.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/ui/Selectable.h"

namespace ls {

// An on/off switch: a click flips it and calls onValueChanged with the new state (a bool).
// Toggles whose `group` names the same object behave as radio buttons: turning one on turns the
// others off (each notifies), and clicking the one that is on leaves it on.
//
// Renderer: a check box at the left of ScreenRect(), checked when isOn; the label is a Text child.
class Toggle : public Selectable {
public:
    bool isOn = false;
    EventCallList onValueChanged;
    ObjectRef group;

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // What a click does.
    void Click();
};

}  // namespace ls
