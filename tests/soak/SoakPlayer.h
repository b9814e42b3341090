#pragma once
// A tireless player for long runs: on every level it places each kind the roster offers by
// pressing its button and tapping the map (the same pointer path a person uses), presses Start,
// keeps placing whatever recharges (the helicopter, the squads, the air support; waypoints and the
// detonation come from pressing a kind again) and restarts the level every few minutes. It reads
// the roster to know what is ready, as the buttons show it; where it taps is picked from what the
// camera shows, with a seeded generator so a run repeats.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/engine/HeadlessPlatform.h"
#include "runtime/scene/ObjectRef.h"

namespace ls {
class Scene;
class UnitController;
}  // namespace ls

namespace ls::test {

class SoakPlayer final : public Platform {
public:
    SoakPlayer(float frameTime, double restartEvery, uint64_t seed)
        : inner_(frameTime), restartEvery_(restartEvery), random_(seed | 1) {}

    bool BeginFrame(Scene& scene, float& deltaTime) override;
    void Render(Scene&) override {}

    int levelsPlayed() const { return levels_; }
    // How many times each roster entry was placed (a press of a kind that is ready, then a tap
    // that the roster accepted).
    const std::vector<int>& placed() const { return placed_; }

private:
    enum class Step { SelectKind, TapMap, Wait };

    void NewLevel(Scene& scene, UnitController& units);
    void Act(Scene& scene, UnitController& units);
    bool PickMapPoint(Scene& scene, bool street, Vec2& at);
    void Tap(Scene& scene, const Vec2& at);
    uint32_t Next();

    HeadlessPlatform inner_;
    double restartEvery_;
    uint64_t random_;
    ObjectRef roster_;          // the level's roster object: a new handle means a new level
    double levelStart_ = 0.0;
    double nextAction_ = 0.0;
    bool started_ = false;
    bool restartAsked_ = false;
    int levels_ = 0;
    int kind_ = -1;             // the kind whose button was pressed last
    bool wasReady_ = false;
    bool wasUsed_ = false;
    size_t listed_ = 0;
    Step step_ = Step::SelectKind;
    bool releasePending_ = false;
    Vec2 releaseAt_{0.0f};
    std::vector<int> placed_;
};

}  // namespace ls::test
