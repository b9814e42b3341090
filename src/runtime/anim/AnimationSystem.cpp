#include "runtime/anim/AnimationSystem.h"

#include <algorithm>
#include <memory>

#include "runtime/anim/Animator.h"
#include "runtime/scene/Scene.h"

namespace ls {

AnimationSystem& AnimationSystem::Of(Scene& scene) {
    if (AnimationSystem* a = scene.system<AnimationSystem>()) return *a;
    return *scene.AddSystem(std::make_unique<AnimationSystem>());
}

bool AnimationSystem::Holds(const Animator* a) const {
    const size_t i = a->systemSlot_.index;
    return i < animators_.size() && animators_[i] == a;
}

void AnimationSystem::Add(Animator* a) {
    if (Holds(a)) return;
    a->systemSlot_.index = animators_.size();
    animators_.push_back(a);
    ++live_;
}

void AnimationSystem::Remove(Animator* a) {
    if (!Holds(a)) return;
    animators_[a->systemSlot_.index] = nullptr;
    a->systemSlot_.index = Animator::SystemSlot::kNone;
    --live_;
    removed_ = true;
}

void AnimationSystem::CloseGaps() {
    size_t kept = 0;
    for (Animator* a : animators_) {
        if (!a) continue;
        a->systemSlot_.index = kept;
        animators_[kept++] = a;
    }
    animators_.resize(kept);
    removed_ = false;
}

void AnimationSystem::LatePhase(Scene& scene) {
    if (removed_) CloseGaps();
    const float dt = scene.time().deltaTime;
    // Index loop: an event may enable another animator, which appends, or disable one, which
    // leaves a gap until the next late phase.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i]) a->Advance(dt * a->speed);
}

}  // namespace ls
