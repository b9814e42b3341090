#include "runtime/anim/AnimationSystem.h"

#include <algorithm>
#include <memory>

#include "runtime/anim/Animator.h"
#include "runtime/scene/Scene.h"

namespace ls {

AnimationSystem& AnimationSystem::Of(Scene& scene) {
    if (AnimationSystem* a = scene.system<AnimationSystem>()) return *a;
    AnimationSystem* a = scene.AddSystem(std::make_unique<AnimationSystem>());
    a->pool_.Share(scene.workers());
    return *a;
}

bool AnimationSystem::Holds(const Animator* a) const {
    const size_t i = a->systemSlot_.index;
    return i < animators_.size() && animators_[i] == a;
}

void AnimationSystem::Add(Animator* a) {
    if (Holds(a)) return;
    a->systemSlot_.index = static_cast<uint32_t>(animators_.size());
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
        a->systemSlot_.index = static_cast<uint32_t>(kept);
        animators_[kept++] = a;
    }
    animators_.resize(kept);
    gaps_ = 0;
}

void AnimationSystem::MarkBusy() {
    busy_.resize(animators_.size());
    // Chunks of this many keep a worker on its own cache lines of the marks.
    constexpr size_t kGrain = 512;
    constexpr size_t kAhead = 8;
    const Animator* const* list = animators_.data();
    uint8_t* busy = busy_.data();
    pool_.ParallelFor(animators_.size(), kGrain, [list, busy](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i + kAhead < end)
                if (const Animator* next = list[i + kAhead]) next->PrefetchPlayback();
            const Animator* a = list[i];
            busy[i] = a && a->HasPlayback() ? 1 : 0;
        }
    });
}

void AnimationSystem::LatePhase(Scene& scene) {
    // A quarter: the list never holds more than a third again of its live animators.
    if (gaps_ > 0 && gaps_ * 4 > animators_.size()) CloseGaps();
    const float dt = scene.time().deltaTime;
    MarkBusy();
    const size_t marked = busy_.size();
    // Index loop: an event may enable another animator, which appends (past the marks, so always
    // advanced), or disable one, which leaves a gap until the next late phase.
    bool eventsRan = false;
    for (size_t i = 0; i < animators_.size(); ++i) {
        if (!eventsRan && i < marked && !busy_[i]) continue;
        if (Animator* a = animators_[i]) eventsRan |= a->Advance(dt * a->speed);
    }
}

}  // namespace ls
