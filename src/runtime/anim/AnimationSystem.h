#pragma once
#include <cstddef>
#include <vector>

#include "runtime/scene/SceneSystem.h"

namespace ls {

class Animator;
class Scene;

// Advances every enabled animator in the late phase, in the order they were enabled. Each
// animator knows its place in the list, so that enabling and disabling one among twenty thousand
// costs no search: a disabled one leaves a gap. Closing gaps moves every animator behind the
// first one and writes its new place into it, a cache miss each, so the late phase closes them,
// in order, only once they are a good share of the list; until then it steps over them.
class AnimationSystem : public SceneSystem {
public:
    // The scene's animation system, added on first use.
    static AnimationSystem& Of(Scene& scene);

    void LatePhase(Scene& scene) override;
    void Add(Animator* a);
    void Remove(Animator* a);
    size_t size() const { return live_; }

private:
    bool Holds(const Animator* a) const;
    void CloseGaps();

    std::vector<Animator*> animators_;
    size_t live_ = 0;
    size_t gaps_ = 0;
};

}  // namespace ls
