#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/physics/WorkerPool.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class Animator;
class Scene;

// Advances every enabled animator in the late phase, in the order they were enabled. Each
// animator knows its place in the list, so that enabling and disabling one among twenty thousand
// costs no search: a disabled one leaves a gap. Closing gaps moves every animator behind the
// first one and writes its new place into it, a cache miss each, so the late phase closes them,
// in order, only once they are a good share of the list; until then it steps over them.
//
// Most animators (a figure's walk parameters) have nothing to play: only reading each one, twenty
// thousand reads all over the heap, tells. The worker threads read them first and mark those
// with clips or transitions; the calling thread then advances the marked ones in list order, as
// before. Only a clip event runs other code, which might give a later animator something to play:
// from the first event on, the rest of the list is advanced as if unmarked, so nothing changes
// with the number of threads.
class AnimationSystem : public SceneSystem {
public:
    // The scene's animation system, added on first use.
    static AnimationSystem& Of(Scene& scene);

    void LatePhase(Scene& scene) override;
    void Add(Animator* a);
    void Remove(Animator* a);
    size_t size() const { return live_; }
    // Threads for reading the animators (1 = the calling thread only).
    void SetThreads(int threads) { pool_.SetThreadCount(threads); }

private:
    bool Holds(const Animator* a) const;
    void CloseGaps();
    void MarkBusy();

    std::vector<Animator*> animators_;
    std::vector<uint8_t> busy_;  // by list place, as the late phase began: 1 = something to play
    size_t live_ = 0;
    size_t gaps_ = 0;
    WorkerPool pool_;
};

}  // namespace ls
