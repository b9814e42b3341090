#include "menu/UIHint.h"

#include "runtime/anim/Animator.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/input/Input.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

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

void UIHint::Update() {
    const Input& in = scene().input();
    // The interface's own pointer: the first touch when there is one, else the mouse.
    bool released = false;
    Vec2 at(0.0f);
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        released = t.phase == TouchPhase::Ended;
        at = t.position;
    } else {
        released = in.GetMouseButtonUp();
        at = in.mousePosition();
    }
    if (!released) return;
    const UiSystem* ui = scene().system<UiSystem>();
    // An open dropdown list lies over everything: a release on it is the list's.
    if (!ui || ui->openDropdown()) return;
    for (const GameObject* o = ui->Raycast(at); o; o = o->parent())
        if (o == &gameObject()) {
            OnPointerUp();
            return;
        }
}

void UIHint::OnPointerUp() {
    if (Animator* a = _animator.get()) a->SetTrigger("Close");
}

void UIHint::HideHint() { gameObject().SetActive(false); }

}  // namespace ls
