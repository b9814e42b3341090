#pragma once
#include "runtime/scene/EventCall.h"
#include "runtime/ui/Selectable.h"

namespace ls {

// A push button: a click (pointer down and up over it) calls onClick with no value.
//
// Renderer: the button has no look of its own; its graphic (Image/Panel) and label (Text child)
// draw it, tinted by tint().
class Button : public Selectable {
public:
    EventCallList onClick;

    // What a click does; scripts and tests call it directly. Does nothing when not interactable.
    void Press();
};

}  // namespace ls
