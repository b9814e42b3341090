#pragma once
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class Animator;

// A hint the player dismisses with a tap: it plays its closing animation, whose last event
// calls HideHint. What counts is where the pointer comes up: a release over the hint closes it
// wherever the press began, and a press on the hint released elsewhere (a drag that started on
// it) leaves it open.
class UIHint : public Behaviour {
public:
    Ref<Animator> _animator;

    void Awake() override;
    void Update() override;
    // The release came over the hint.
    void OnPointerUp() override;
    void HideHint();
};

}  // namespace ls
