#include "menu/UIHint.h"

#include "runtime/anim/Animator.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UIHint) {
    c.Field("_animator", &UIHint::_animator);
    c.Method<&UIHint::OnPointerUp>("OnPointerUp");
    c.Method<&UIHint::HideHint>("HideHint");
}

void UIHint::Awake() {
    _animator = GetComponent<Animator>();
    if (!_animator) scene().log().Error("UIHint on \"" + gameObject().name() + "\": the object has no Animator");
}

void UIHint::OnPointerUp() {
    if (Animator* a = _animator.get()) a->SetTrigger("Close");
}

void UIHint::HideHint() { gameObject().SetActive(false); }

}  // namespace ls
