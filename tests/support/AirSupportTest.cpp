#include <gtest/gtest.h>

#include "SupportFixture.h"
#include "support/AirSupportUnit.h"

namespace ls::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A barrage placed at the origin whose shells only note where and when they land.
AirSupportUnit* PlaceBarrage(SupportFixture& f, std::vector<LandingLog::Landing>& log, float spawnTime, float delay,
                             int32_t maxAmount, float radius = 5.0f) {
    Scene::Construction scope(f.scene);
    GameObject* o = f.scene.CreateObject("Barrage");
    auto* a = o->AddComponent<AirSupportUnit>();
    a->spawnTime = spawnTime;
    a->spawnTimeDelay = delay;
    a->maxAmount = maxAmount;
    a->spawnRadius = radius;
    a->explosionPrefab = f.LandingTemplate(log);
    return a;
}

class AirSupportTest : public ::testing::Test {
protected:
    SupportFixture f;
    std::vector<LandingLog::Landing> landings;

    AirSupportUnit* Barrage(float spawnTime, float delay, int32_t maxAmount, float radius = 5.0f) {
        return PlaceBarrage(f, landings, spawnTime, delay, maxAmount, radius);
    }
};

TEST_F(AirSupportTest, ShellsLandAfterTheFirstDelayThenOneDelayApartUntilTheCountIsReached) {
    struct Case {
        float spawnTime, delay;
        int32_t maxAmount;
        std::vector<double> times;
    };
    const Case cases[] = {
        {3.0f, 0.5f, 4, {3.0, 3.5, 4.0, 4.5}},
        {1.0f, 2.0f, 1, {1.0}},
        // No count at all still lets the first shell down.
        {1.0f, 0.5f, 0, {1.0}},
    };
    for (const Case& c : cases) {
        landings.clear();
        f.Ground(Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        AirSupportUnit* a = Barrage(c.spawnTime, c.delay, c.maxAmount);
        const double t0 = f.scene.time().time;
        f.RunUntil(t0 + 8.0);
        ASSERT_EQ(landings.size(), c.times.size()) << c.spawnTime << "/" << c.maxAmount;
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_NEAR(landings[i].time - t0, c.times[i], 1.5 * kFrame) << i;
            // On the ground, inside the square around the placed point.
            EXPECT_NEAR(landings[i].at.y, 0.0f, 1e-4f);
            EXPECT_LE(std::abs(landings[i].at.x), 5.0f);
            EXPECT_LE(std::abs(landings[i].at.z), 5.0f);
        }
        EXPECT_EQ(a->amount, static_cast<int32_t>(c.times.size()));
        f.scene.Destroy(&a->gameObject());
        f.Frame();
    }
    EXPECT_TRUE(f.errors.empty());
}

// Until 1.5 s the square is covered by water (a tagged surface) or by nothing at all; then
// ground appears. A tagged hit is drawn again on the next frame, so the shell lands at once;
// a miss costs a whole delay.
TEST_F(AirSupportTest, TaggedHitsAreRetriedAtOnceAndMissesWaitADelay) {
    struct Case {
        const char* cover;  // nullptr: nothing under the square
        double landsAt;
    };
    const Case cases[] = {{"Water", 1.5}, {"Zombie", 1.5}, {nullptr, 3.0}};
    for (const Case& c : cases) {
        SupportFixture fx;
        std::vector<LandingLog::Landing> log;
        GameObject* cover = c.cover ? fx.Ground(Vec3(0, 0.5f, 0), Vec3(12, 1, 12), c.cover) : nullptr;
        const AirSupportUnit* a = PlaceBarrage(fx, log, 1.0f, 2.0f, 1);
        fx.RunUntil(1.5);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(a->amount, 0);
        if (cover) fx.scene.Destroy(cover);
        fx.Ground(Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        fx.RunUntil(4.0);
        ASSERT_EQ(log.size(), 1u) << (c.cover ? c.cover : "nothing");
        EXPECT_NEAR(log[0].time, c.landsAt, 2.5 * kFrame) << (c.cover ? c.cover : "nothing");
    }
}

TEST_F(AirSupportTest, ShellsBurstOnRoofsAndUntaggedThingsWhereTheRayMeetsThem) {
    struct Case {
        const char* tag;
        float top;
    };
    for (const Case& c : {Case{"RoofTop", 12.0f}, Case{"Untagged", 3.0f}}) {
        SupportFixture fx;
        std::vector<LandingLog::Landing> log;
        fx.Ground(Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        fx.Ground(Vec3(0, c.top - 1.0f, 0), Vec3(12, 2, 12), c.tag);
        PlaceBarrage(fx, log, 0.5f, 0.1f, 5);
        fx.RunUntil(2.0);
        ASSERT_EQ(log.size(), 5u) << c.tag;
        for (const auto& l : log) EXPECT_NEAR(l.at.y, c.top, 1e-3f) << c.tag;
    }
}

TEST_F(AirSupportTest, ThePointIsDrawnWhenTheShellIsCalledAndAPauseHoldsTheBarrage) {
    f.Ground(Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
    AirSupportUnit* a = Barrage(1.0f, 0.5f, 2, 2.0f);
    f.Frame();
    // Moved away while the first shell is falling: it still comes down round the old place.
    a->gameObject().SetPosition(Vec3(100, 0, 0));
    f.scene.SetTimeScale(0.0f);
    f.Frames(120);
    EXPECT_TRUE(landings.empty());
    f.scene.SetTimeScale(1.0f);
    f.RunUntil(f.scene.time().time + 2.0);
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_LE(std::abs(landings[0].at.x), 2.0f);
    EXPECT_NEAR(landings[1].at.x, 100.0f, 2.0f);
}

}  // namespace
}  // namespace ls::test
