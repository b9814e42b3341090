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
    ++gaps_;
}

void AnimationSystem::CloseGaps() {
    // Those before the first gap keep their places and are not touched.
    size_t kept = 0;
    while (kept < animators_.size() && animators_[kept]) ++kept;
    for (size_t i = kept; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        a->systemSlot_.index = kept;
        animators_[kept++] = a;
    }
    animators_.resize(kept);
    gaps_ = 0;
}

void AnimationSystem::LatePhase(Scene& scene) {
    // A quarter: the list never holds more than a third again of its live animators.
    if (gaps_ > 0 && gaps_ * 4 > animators_.size()) CloseGaps();
    const float dt = scene.time().deltaTime;
    // Index loop: an event may enable another animator, which appends, or disable one, which
    // leaves a gap until the next late phase.
    // Most animators (a figure's walk parameters) have nothing to play and cost one read each:
    // twenty thousand of them lie all over the heap, so the reads are started a few ahead.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < animators_.size(); ++i) {
        if (i + kAhead < animators_.size())
            if (const Animator* next = animators_[i + kAhead]) next->PrefetchPlayback();
        if (Animator* a = animators_[i]) a->Advance(dt * a->speed);
    }
}

}  // namespace ls
