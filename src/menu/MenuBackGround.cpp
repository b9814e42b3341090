#include "menu/MenuBackGround.h"

#include "runtime/anim/Animator.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(MenuBackGround) {
    c.Field("backgrounds", &MenuBackGround::backgrounds);
    c.Field("currentBackgrount", &MenuBackGround::currentBackgrount);
}

Animator* MenuBackGround::AnimatorOf(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= backgrounds.size()) return nullptr;
    GameObject* o = backgrounds[static_cast<size_t>(index)].get();
    return o ? o->GetComponent<Animator>() : nullptr;
}

void MenuBackGround::Start() {
    if (backgrounds.empty()) {
        scene().log().Error("MenuBackGround on \"" + gameObject().name() + "\": no backgrounds to show");
        return;
    }
    for (size_t i = 0; i < backgrounds.size(); ++i)
        if (Animator* a = AnimatorOf(static_cast<int32_t>(i))) a->SetSpeed(0.0f);
    // A first backdrop outside the list would never be shown; start from the first one instead.
    if (currentBackgrount < 0 || static_cast<size_t>(currentBackgrount) >= backgrounds.size()) {
        scene().log().Warning("MenuBackGround: currentBackgrount " + std::to_string(currentBackgrount) +
                              " is not a backdrop; starting at 0");
        currentBackgrount = 0;
    }
    if (Animator* a = AnimatorOf(currentBackgrount)) a->SetSpeed(1.0f);
    StartRoutine(ChangeBackground(kShowSeconds));
}

// One routine loops instead of each pass starting the next: the same frames, and no routine is
// started from inside the scheduler's pass over the routines.
Routine MenuBackGround::ChangeBackground(float time) {
    const int32_t n = static_cast<int32_t>(backgrounds.size());
    while (true) {
        if (GameObject* o = backgrounds[static_cast<size_t>(currentBackgrount)].get()) o->SetSiblingIndex(n);
        if (Animator* a = AnimatorOf(currentBackgrount)) {
            a->SetTrigger("Reset");
            a->SetSpeed(1.0f);
        }
        co_await WaitForSeconds{time};
        if (Animator* a = AnimatorOf(currentBackgrount)) a->SetSpeed(0.0f);
        currentBackgrount += 1;
        if (currentBackgrount >= n) currentBackgrount = 0;
        time = kShowSeconds;
    }
}

}  // namespace ls
