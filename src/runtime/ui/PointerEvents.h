#pragma once
#include "runtime/scene/EventCall.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Calls for the pointer around a widget: entering and leaving it (or any widget below it), and
// the primary button going down over it and coming up again (the up goes to where the down was).
// Each fires once per crossing; no value is passed unless the call has a fixed argument.
class PointerEvents : public Behaviour {
public:
    EventCallList onPointerEnter;
    EventCallList onPointerExit;
    EventCallList onPointerDown;
    EventCallList onPointerUp;
};

}  // namespace ls
