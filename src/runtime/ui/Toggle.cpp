#include "runtime/ui/Toggle.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Toggle) {
    c.Base<Selectable>();
    c.Field("isOn", &Toggle::isOn);
    c.Field("onValueChanged", &Toggle::onValueChanged);
    c.Field("group", &Toggle::group);
    c.Method<&Toggle::SetIsOn>("SetIsOn");
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    if (on && group) {
        // Radio behaviour: the others of the group go off first, so listeners see one "on" at a time.
        for (Toggle* other : scene().FindAll<Toggle>(true))
            if (other != this && other->group == group && other->isOn) other->SetIsOn(false);
    }
    onValueChanged.Invoke(scene(), Value(isOn));
}

void Toggle::SetIsOnWithoutNotify(bool on) { isOn = on; }

void Toggle::Click() {
    if (!IsInteractable()) return;
    if (isOn && group) return;  // the chosen one of a group stays chosen
    SetIsOn(!isOn);
}

}  // namespace ls
