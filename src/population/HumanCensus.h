#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/scene/SceneSystem.h"

namespace ls {

class GameObject;
class Random;
class Scene;

// The live civilians of the "Human" tag list, in that list's order, counted once and shared by
// every zombie that looks for a target. A horde of thousands picking a target each would
// otherwise walk the whole list twice per zombie. The count is taken again whenever it may be
// out of date: on every new phase of the frame (each physics step among them), and as soon as
// an object is created or destroyed or a behaviour added, so a pick never sees a civilian that
// was eaten earlier in the same step.
class HumanCensus : public SceneSystem {
public:
    // The scene's census, added on first use.
    static HumanCensus& Of(Scene& scene);

    // A civilian drawn uniformly from the live ones with one draw of `random`, or nullptr (and no
    // draw) when none is left: the same draw and the same civilian as counting the list afresh.
    GameObject* Pick(Scene& scene, Random& random);
    // The live civilians as the next pick would see them.
    const std::vector<GameObject*>& Live(Scene& scene);

    void InterfacePhase(Scene&) override { stale_ = true; }
    void PhysicsStep(Scene&) override { stale_ = true; }
    void LatePhase(Scene&) override { stale_ = true; }
    void LevelUnloaded(Scene&) override { Forget(); }
    void LevelLoaded(Scene&) override { Forget(); }

private:
    void Refresh(Scene& scene);
    void Forget() {
        live_.clear();
        stale_ = true;
    }

    std::vector<GameObject*> live_;
    bool stale_ = true;
    uint64_t structureVersion_ = 0;
    size_t objectCount_ = 0;
};

}  // namespace ls
