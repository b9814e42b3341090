// Level 1 as it ships, on many seeds, started at once with no unit placed: what a player would
// call unfair. A civilian must not stand idle while a zombie is well inside its sensing, and the
// horde let out at the start must not land among the civilians.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/GameProcess.h"
#include "match/GameController.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"
#include "runtime/scene/Scene.h"

namespace ls::test {
namespace {

// Sensing volume of the civilian template less a margin: a zombie this near is inside it.
constexpr float kNear = 7.0f;
// Standing idle this long with such a zombie near counts as not reacting (a lone frame between
// a target's loss and the next report does not).
constexpr float kIdleFor = 0.5f;
constexpr float kEarly = 0.15f;

struct Figures {
    int victims = 0;        // civilians lost to zombies
    int idleVictims = 0;    // of those, the ones that once stood idle with a zombie near
    int unfairStarts = 0;   // seeds that lose a civilian within kEarly of the start
    int lostEarly = 0;      // civilians lost within kEarly of the start, all seeds
    float closestLanding = INFINITY;  // least distance from a zombie of the horde to a civilian as it lands
};

void Play(uint64_t seed, float seconds, Figures& out) {
    CommandLine options;
    options.headless = true;
    options.level = 1;
    options.seed = seed;
    options.settingsPath = ProcessTempPath("ls_fair_", std::to_string(seed) + ".db");
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((options.settingsPath + suffix).c_str());
    options.dt = 1.0f / 50.0f;
    Engine engine(options);
    std::string error;
    ASSERT_TRUE(engine.Start(error)) << error;
    HeadlessPlatform platform(options.dt);
    ASSERT_TRUE(engine.Tick(platform));
    Scene& scene = engine.scene();
    GameController* game = scene.FindFirst<GameController>();
    ASSERT_NE(game, nullptr);
    game->StartGame();
    const double start = scene.time().time;
    // The horde is all the zombies there are at the start: the spawners wait their first period.
    for (UnitZombie* z : scene.FindAll<UnitZombie>())
        for (UnitHuman* h : scene.FindAll<UnitHuman>())
            out.closestLanding = std::min(out.closestLanding, glm::distance(z->gameObject().position(), h->gameObject().position()));

    struct Watch {
        ObjectRef ref;
        float idle = 0.0f;
        bool flagged = false;
    };
    std::vector<Watch> watched;
    for (UnitHuman* h : scene.FindAll<UnitHuman>()) watched.push_back({h->gameObject().ref()});
    int lostEarly = 0;
    bool early = true;
    while (scene.time().time - start < seconds) {
        ASSERT_TRUE(engine.Tick(platform));
        const float dt = scene.time().deltaTime;
        early = scene.time().time - start <= kEarly + 1e-4;
        std::vector<Vec3> zombies;
        for (UnitZombie* z : scene.FindAll<UnitZombie>())
            if (!z->gameObject().destroyed()) zombies.push_back(z->gameObject().position());
        for (size_t i = 0; i < watched.size();) {
            Watch& w = watched[i];
            GameObject* o = w.ref.get();
            if (!o || o->destroyed()) {
                ++out.victims;
                out.idleVictims += w.flagged ? 1 : 0;
                lostEarly += early ? 1 : 0;
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const UnitHuman* h = o->GetComponent<UnitHuman>();
            float nearest = INFINITY;
            for (const Vec3& z : zombies) nearest = std::min(nearest, glm::distance(z, o->position()));
            const bool idle = !h->target && !h->SeeEvacZone && nearest < kNear;
            w.idle = idle ? w.idle + dt : 0.0f;
            w.flagged = w.flagged || w.idle >= kIdleFor;
            ++i;
        }
    }
    out.lostEarly += lostEarly;
    out.unfairStarts += lostEarly > 0 ? 1 : 0;
}

TEST(FairOutbreak, CiviliansReactAndTheHordeLandsAwayFromThem) {
    Figures f;
    constexpr int kSeeds = 36;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        Play(seed, 30.0f, f);
        if (HasFatalFailure()) return;
    }
    std::printf("seeds %d: victims %d, idle with a zombie under %.0f m %d (%.1f%%); starts losing civilians in "
                "the first %.2f s %d, civilians lost then %d; the horde lands %.1f m from the nearest civilian at least\n",
                kSeeds, f.victims, kNear, f.idleVictims, 100.0 * f.idleVictims / std::max(1, f.victims), kEarly,
                f.unfairStarts, f.lostEarly, static_cast<double>(f.closestLanding));
    ASSERT_GT(f.victims, 0) << "the outbreak never reached anyone: nothing was measured";
    // With the civilians' sensing reporting only entries and the horde let out on the nearest
    // road cell's centre, 173 of 1473 victims (11.7%) stood idle and 28 of 36 starts lost 41
    // civilians at once; now none of either. Loose bounds, so a change of balance elsewhere does
    // not trip them, but a return of either fault does.
    EXPECT_LE(f.idleVictims * 100, f.victims * 3);
    EXPECT_LE(f.unfairStarts, 2);
    EXPECT_GE(f.closestLanding, 2.0f);
}

}  // namespace
}  // namespace ls::test
