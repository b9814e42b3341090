#pragma once
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class Animator;

// A hint the player dismisses with a tap: it plays its closing animation, whose last event
// calls HideHint.
class UIHint : public Behaviour {
public:
    Ref<Animator> _animator;

    void Awake() override;
    // Also wired by name, so a widget's pointer-up event can deliver the tap.
    void OnPointerUp() override;
    void HideHint();
};

}  // namespace ls
