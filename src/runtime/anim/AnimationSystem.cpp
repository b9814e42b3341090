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

void AnimationSystem::Add(Animator* a) {
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    auto it = std::find(animators_.begin(), animators_.end(), a);
    if (it == animators_.end()) return;
    if (iterating_) {
        *it = nullptr;  // compacted after the pass
        removed_ = true;
    } else {
        animators_.erase(it);
    }
}

void AnimationSystem::LatePhase(Scene& scene) {
    const float dt = scene.time().deltaTime;
    iterating_ = true;
    // Index loop: an event may enable another animator, which appends.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i]) a->Advance(dt * a->speed);
    iterating_ = false;
    if (removed_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        removed_ = false;
    }
}

}  // namespace ls
