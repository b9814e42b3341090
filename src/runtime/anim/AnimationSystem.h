#pragma once
#include <cstddef>
#include <vector>

#include "runtime/scene/SceneSystem.h"

namespace ls {

class Animator;
class Scene;

// Advances every enabled animator in the late phase, in the order they were enabled.
class AnimationSystem : public SceneSystem {
public:
    // The scene's animation system, added on first use.
    static AnimationSystem& Of(Scene& scene);

    void LatePhase(Scene& scene) override;
    void Add(Animator* a);
    void Remove(Animator* a);
    size_t size() const { return animators_.size(); }

private:
    std::vector<Animator*> animators_;
    bool iterating_ = false;
    bool removed_ = false;
};

}  // namespace ls
