// The crowd's own avoidance sampling scores four candidates at a time; it must pick exactly the
// velocity Detour's obstacle avoidance picks, bit for bit, or the crowd's seeded walks change.
#include <gtest/gtest.h>

#include <DetourObstacleAvoidance.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "runtime/navigation/AvoidanceSampler.h"

namespace ls {
namespace {

struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Seeded scenes round an agent: up to six agents near (some overlapping it, some standing
// still, some exactly where it stands), up to eight walls (some touching it, some crossing its
// way), any desired and current velocity including none, top speeds including zero; each of
// the crowd's settings.
TEST(AvoidanceSampler, PicksWhatDetoursSamplingPicksToTheBit) {
    const dtObstacleAvoidanceParams settings[] = {AvoidanceSampler::Settings(0), AvoidanceSampler::Settings(1), AvoidanceSampler::Settings(2),
                                                  AvoidanceSampler::Settings(3)};
    std::unique_ptr<dtObstacleAvoidanceQuery, void (*)(dtObstacleAvoidanceQuery*)> detour(dtAllocObstacleAvoidanceQuery(),
                                                                                          dtFreeObstacleAvoidanceQuery);
    ASSERT_TRUE(detour->init(6, 8));
    AvoidanceSampler ours;
    Lcg rng{1234};
    int moved = 0;
    for (int scene = 0; scene < 20000; ++scene) {
        const dtObstacleAvoidanceParams& params = settings[scene % 4];
        const float pos[3] = {rng.Range(-20, 20), rng.Range(0, 0.2f), rng.Range(-20, 20)};
        const float vmax = scene % 37 == 0 ? 0.0f : rng.Range(0.5f, 3.0f);
        const float vel[3] = {rng.Range(-2, 2), 0, rng.Range(-2, 2)};
        float dvel[3] = {rng.Range(-2, 2), 0, rng.Range(-2, 2)};
        if (scene % 23 == 0) dvel[0] = dvel[2] = 0.0f;
        detour->reset();
        ours.Reset();
        const int circles = static_cast<int>(rng.Next() * 7.0f);
        for (int i = 0; i < circles; ++i) {
            const float reach = rng.Next() < 0.3f ? 0.8f : 3.2f;
            float p[3] = {pos[0] + rng.Range(-reach, reach), pos[1], pos[2] + rng.Range(-reach, reach)};
            if (rng.Next() < 0.03f) std::memcpy(p, pos, sizeof p);
            const float still[3] = {0, 0, 0};
            const float v[3] = {rng.Range(-2, 2), 0, rng.Range(-2, 2)};
            const float dv[3] = {rng.Range(-2, 2), 0, rng.Range(-2, 2)};
            const bool standing = rng.Next() < 0.2f;
            detour->addCircle(p, 0.4f, standing ? still : v, standing ? still : dv);
            ours.AddCircle(p, 0.4f, standing ? still : v, standing ? still : dv);
        }
        const int segments = static_cast<int>(rng.Next() * 9.0f);
        for (int i = 0; i < segments; ++i) {
            float a[3] = {pos[0] + rng.Range(-3, 3), 0, pos[2] + rng.Range(-3, 3)};
            float b[3] = {pos[0] + rng.Range(-3, 3), 0, pos[2] + rng.Range(-3, 3)};
            if (rng.Next() < 0.2f) {
                // Through the agent, or within a hair of it.
                const float off = rng.Next() < 0.5f ? 0.0f : 0.005f;
                a[0] = pos[0] - 1.0f;
                a[2] = pos[2] + off;
                b[0] = pos[0] + 1.0f;
                b[2] = pos[2] + off;
            }
            detour->addSegment(a, b);
            ours.AddSegment(a, b);
        }
        const float radius = 0.4f;
        float want[3], got[3];
        detour->sampleVelocityAdaptive(pos, radius, vmax, vel, dvel, want, &params);
        ours.Sample(pos, radius, vmax, vel, dvel, got, params);
        ASSERT_EQ(std::memcmp(want, got, sizeof want), 0)
            << "scene " << scene << ": Detour (" << want[0] << ", " << want[2] << "), ours (" << got[0] << ", " << got[2] << ")";
        if (want[0] != dvel[0] * params.velBias) ++moved;
    }
    // The scenes are not all ones where nothing is in the way.
    EXPECT_GT(moved, 10000);
}

}  // namespace
}  // namespace ls
