/*
 * Registers the button's fields and turns a press into onClick calls, provided the button is
 * interactable.
 */
#include "runtime/ui/Button.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Button) {
    c.Base<Selectable>();
    c.Field("onClick", &Button::onClick);
    c.Method<&Button::Press>("Press");
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke(scene());
}

}  // namespace ls
