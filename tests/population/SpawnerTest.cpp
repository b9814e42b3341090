/*
 * Checks when and where spawners create copies of a template, when timed objects remove
 * themselves, and how groups of sprites get their colours. Components are set up inside a
 * construction scope, frames are then stepped by hand with a known length, and the tests read the
 * counters and the objects that remain. SpawnerEnities counts attempts while f.Count counts live
 * copies, so the two differ where an attempt finds no usable ground. The fixture seeds the scene's
 * generator with a fixed number, so random amounts, places and colours repeat from run to run.
 */
#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "population/AutoDestroy.h"
#include "population/CharacterColor2D.h"
#include "population/GroupSpawner.h"
#include "population/Spawner.h"
#include "runtime/render/SpriteRenderer.h"

namespace ls::test {
namespace {

// Googletest builds a new instance for each TEST_F, so every test starts with an empty level and a
// freshly seeded generator. All spawners made here share one template, which is why
// f.Count("Copy") sums over every spawner in a test.
class SpawnerTest : public ::testing::Test {
protected:
    PopulationFixture f;
    // Must stay below f: members are initialised in declaration order, and this calls into the
    // fixture, which also owns the template that the reference points to.
    TemplateRef copy = f.Marker("Copy");

    // configure is a plain function pointer, so only lambdas without captures fit; a value from
    // the test's own variables has to be set on the returned spawner. It runs before the
    // construction scope closes, so the spawner leaves the scope with its settings in place.
    Spawner* MakeSpawner(const Vec3& at, void (*configure)(Spawner&)) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Spawner");
        o->SetPosition(at);
        auto* s = o->AddComponent<Spawner>();
        s->SpawnerPrefab = copy;
        configure(*s);
        return s;
    }
};

TEST_F(SpawnerTest, FixedBurstsOvershootTheLimitWithinTheLastBurst) {
    // Centre -0.5 and height 1 put the top face at y = 0, the height at which the copies are
    // expected below.
    f.Ground(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    Spawner* s = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = 5;
        s.MaxAmount = 3;
        s.SpawnerTime = 0.0f;
        s.SpawnRadius = 4.0f;
    });
    // Far more frames than the limit needs, so a spawner that failed to stop would show a higher
    // count.
    f.Frames(20);
    // Two bursts of three: the limit is looked at only before a burst.
    EXPECT_EQ(s->SpawnerEnities, 6);
    EXPECT_EQ(f.Count("Copy"), 6);
    for (GameObject* o : f.scene.AllObjects()) {
        // The template's root is named Copy too; comparing scenes keeps objects that are not in
        // the live level out of the checks.
        if (o->name() != "Copy" || &o->scene() != &f.scene) continue;
        EXPECT_LE(std::fabs(o->position().x), 4.0f);
        EXPECT_LE(std::fabs(o->position().z), 4.0f);
        EXPECT_FLOAT_EQ(o->position().y, 0.0f);
        EXPECT_FLOAT_EQ(math::Angle(o->rotation(), math::Identity()), 0.0f);
    }
}

TEST_F(SpawnerTest, LimitZeroNeverSpawnsAndNegativeLimitNeverStops) {
    f.Ground(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    Spawner* none = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = 0;
        s.MaxAmount = 3;
    });
    Spawner* forever = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = -1;
        s.MaxAmount = 2;  // a random burst of exactly one
        s.SpawnerTime = 0.0f;
    });
    f.Frames(300);
    EXPECT_EQ(none->SpawnerEnities, 0);
    // Period 0: a burst on every frame, the first one included.
    EXPECT_EQ(forever->SpawnerEnities, 300);
    // The spawner with limit zero shares this template, so the total also shows that it added
    // nothing.
    EXPECT_EQ(f.Count("Copy"), 300);
}

TEST_F(SpawnerTest, RandomBurstSizes) {
    f.Ground(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    struct Case {
        int32_t maxAmount;
        int lo, hi;
    };
    // The upper end is exclusive: MaxAmount 4 gives 1 to 3 and 2 gives just 1. For 1 and 0 the
    // range would be empty, and the burst is still one.
    for (const Case c : {Case{2, 1, 1}, Case{4, 1, 3}, Case{1, 1, 1}, Case{0, 1, 1}}) {
        // A long period, so that each burst can be measured by itself.
        Spawner* s = MakeSpawner(Vec3(0), [](Spawner& s) {
            // Out of reach: 400 bursts of at most 3 make 1200 attempts, so the limit never cuts a
            // measurement short.
            s.SpawnerMax = 1000000;
            s.RandomAmount = true;
            s.SpawnerTime = 0.0f;
        });
        s->MaxAmount = c.maxAmount;
        // Indexed by burst size, hence one slot more than the largest; slot 0 stays unused because
        // sizes below lo end the test first.
        std::vector<int> seen(static_cast<size_t>(c.hi) + 1, 0);
        int32_t before = 0;
        for (int burst = 0; burst < 400; ++burst) {
            s->SpawnerTime = 0.0f;
            f.Frame();
            // The counter's growth over a single frame is the burst size, which holds only while a
            // frame has exactly one burst.
            const int size = s->SpawnerEnities - before;
            before = s->SpawnerEnities;
            ASSERT_GE(size, c.lo) << "MaxAmount " << c.maxAmount;
            ASSERT_LE(size, c.hi) << "MaxAmount " << c.maxAmount;
            ++seen[static_cast<size_t>(size)];
        }
        for (int n = c.lo; n <= c.hi; ++n) EXPECT_GT(seen[static_cast<size_t>(n)], 0) << "MaxAmount " << c.maxAmount << " size " << n;
        // Keeps this spawner from running on beside the one made for the next case.
        f.scene.Destroy(&s->gameObject());
    }
}

TEST_F(SpawnerTest, PeriodIsTheFirstDelayAndTheRepeat) {
    f.Ground(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    Spawner* s = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = -1;
        s.MaxAmount = 2;
        s.SpawnerTime = 1.0f;
    });
    // Eighths add up exactly, so the frame of each burst is known.
    f.Frames(8, 0.125f);
    // Eight steps of 0.125 use up the whole second, yet nothing has spawned: the time left is
    // tested before the frame's step is taken off, so the burst falls on the ninth frame.
    EXPECT_EQ(s->SpawnerEnities, 0);
    EXPECT_FLOAT_EQ(s->SpawnerTime, 0.0f);
    f.Frame(0.125f);
    EXPECT_EQ(s->SpawnerEnities, 1);
    EXPECT_FLOAT_EQ(s->_Time, 1.0f);
    // The burst frame refills the countdown in full and takes no step off it, so the next burst
    // again needs eight frames plus one.
    EXPECT_FLOAT_EQ(s->SpawnerTime, 1.0f);
    f.Frames(8, 0.125f);
    EXPECT_EQ(s->SpawnerEnities, 1);
    f.Frame(0.125f);
    EXPECT_EQ(s->SpawnerEnities, 2);
}

TEST_F(SpawnerTest, GatedSpawnerWaitsForTheMatchWithItsCountdownFrozen) {
    f.Ground(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    Spawner* gated = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.OnlyIfGameStarted = true;
        s.SpawnerMax = -1;
        s.MaxAmount = 2;
        s.SpawnerTime = 0.5f;
    });
    Spawner* free = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = -1;
        s.MaxAmount = 2;
        s.SpawnerTime = 0.0f;
    });
    f.Frames(60);
    EXPECT_FLOAT_EQ(gated->SpawnerTime, 0.5f);
    EXPECT_EQ(gated->SpawnerEnities, 0);
    EXPECT_EQ(free->SpawnerEnities, 60);
    // Sets the flag directly, without going through StartGame().
    f.game->GameStarted = true;
    // Half a second is about 30 frames of 1/60, so 40 frames hold the first burst but end well
    // before a second.
    f.Frames(40);
    EXPECT_EQ(gated->SpawnerEnities, 1);
}

TEST_F(SpawnerTest, GatedSpawnerRunsInALevelWithoutMatchController) {
    // The unit controller sits on the same object, so neither f.game nor f.units may be used after
    // this.
    f.scene.Destroy(&f.game->gameObject());
    f.Frame();
    Spawner* s = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.OnlyIfGameStarted = true;
        s.SpawnerMax = -1;
        s.MaxAmount = 2;
    });
    f.Frames(3);
    // There is no ground in this level, but attempts count all the same, so the counter alone
    // shows that the gate is open.
    EXPECT_EQ(s->SpawnerEnities, 3);
}

TEST_F(SpawnerTest, TimeScaleZeroStopsTheCountdownButNotAZeroPeriod) {
    f.Ground(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    Spawner* timed = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = -1;
        s.MaxAmount = 2;
        s.SpawnerTime = 0.5f;
    });
    Spawner* every = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = -1;
        s.MaxAmount = 2;
    });
    // Frames still run, but their scaled time step is zero: a countdown of 0.5 stays put, while a
    // spawner with no time left has nothing to wait for.
    f.scene.SetTimeScale(0.0f);
    f.Frames(30);
    EXPECT_FLOAT_EQ(timed->SpawnerTime, 0.5f);
    EXPECT_EQ(timed->SpawnerEnities, 0);
    EXPECT_EQ(every->SpawnerEnities, 30);
}

TEST_F(SpawnerTest, AttemptsWithoutGroundOrOnTheBorderCountButCreateNothing) {
    // Ground on the left half, the level border on the right; nothing under the far corner.
    f.Ground(Vec3(-5, -0.5f, 0), Vec3(10, 1, 20));
    f.Ground(Vec3(5, -0.5f, 0), Vec3(10, 1, 20), "LevelBorder");
    Spawner* s = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = 400;
        s.MaxAmount = 400;
        s.SpawnRadius = 9.0f;
    });
    // The ground ends at z = 10, so nothing lies below this one; its counter still reaches the
    // limit.
    Spawner* air = MakeSpawner(Vec3(0, 0, 100), [](Spawner& s) {
        s.SpawnerMax = 10;
        s.MaxAmount = 10;
    });
    f.Frame();
    EXPECT_EQ(s->SpawnerEnities, 400);
    EXPECT_EQ(air->SpawnerEnities, 10);
    int left = 0;
    for (GameObject* o : f.scene.AllObjects()) {
        if (o->name() != "Copy" || &o->scene() != &f.scene) continue;
        EXPECT_LE(o->position().x, 0.0f);
        ++left;
    }
    // Draws spread evenly over both halves would leave about 200 of 400 on the left; the bounds
    // allow 80 either way, some eight standard deviations.
    EXPECT_GT(left, 120);
    EXPECT_LT(left, 280);
}

TEST_F(SpawnerTest, GroundRayFollowsTheSpawnersOwnUp) {
    // Turned upside down: the ray goes up from below, so the ceiling counts as ground.
    f.Ground(Vec3(0, 5.5f, 0), Vec3(20, 1, 20));
    Spawner* s = MakeSpawner(Vec3(0), [](Spawner& s) {
        s.SpawnerMax = 1;
        s.MaxAmount = 1;
    });
    // The box spans y = 5 to 6, above the spawner. A ray along the world's down would meet nothing
    // and leave the count at 0.
    s->gameObject().SetRotation(math::Euler(180.0f, 0.0f, 0.0f));
    f.Frame();
    EXPECT_EQ(f.Count("Copy"), 1);
}

TEST(GroupSpawnerTest, SpawnsItsGroupAtMatchStartAndRemovesItself) {
    PopulationFixture f;
    const TemplateRef copy = f.Marker("Copy");
    GroupSpawner* empty = nullptr;
    GroupSpawner* none = nullptr;
    GroupSpawner* group = nullptr;
    {
        Scene::Construction scope(f.scene);
        group = f.scene.CreateObject("Group")->AddComponent<GroupSpawner>();
        group->gameObject().SetPosition(Vec3(50, 3, -20));
        group->SpawnPrefab = copy;
        group->SpawnValue = 12;
        group->_radius = 5.0f;
        none = f.scene.CreateObject("None")->AddComponent<GroupSpawner>();
        none->SpawnPrefab = copy;
        none->SpawnValue = 0;
        empty = f.scene.CreateObject("Empty")->AddComponent<GroupSpawner>();
        // No template is set here: such a group must still remove itself, and the empty error log
        // at the end shows that it does so without an error.
        empty->SpawnValue = 4;
    }
    f.Frames(3);
    EXPECT_EQ(f.Count("Copy"), 0);
    // Taken while the objects exist, because the component pointers dangle once the groups are
    // gone; a reference then yields null.
    const ObjectRef g = group->gameObject().ref(), n = none->gameObject().ref(), e = empty->gameObject().ref();
    f.game->StartGame();
    f.Frame();
    EXPECT_FALSE(g.get());
    EXPECT_FALSE(n.get());
    EXPECT_FALSE(e.get());
    EXPECT_EQ(f.Count("Copy"), 12);
    for (GameObject* o : f.scene.AllObjects()) {
        if (o->name() != "Copy" || &o->scene() != &f.scene) continue;
        // No ground test: the group stands at the spawner's height, in the air or not.
        EXPECT_FLOAT_EQ(o->position().y, 3.0f);
        EXPECT_LE(std::fabs(o->position().x - 50.0f), 5.0f);
        EXPECT_LE(std::fabs(o->position().z + 20.0f), 5.0f);
    }
    EXPECT_TRUE(f.errors.empty());
}

// Spawn() is called directly, without a match start. Both calls come before the next frame ends,
// so the group has to remember by itself that it has already spawned.
TEST(GroupSpawnerTest, ASecondCallInTheSameFrameReleasesNoSecondGroup) {
    PopulationFixture f;
    const TemplateRef copy = f.Marker("Copy");
    GroupSpawner* group = nullptr;
    {
        Scene::Construction scope(f.scene);
        group = f.scene.CreateObject("Group")->AddComponent<GroupSpawner>();
        group->SpawnPrefab = copy;
        group->SpawnValue = 3;
    }
    f.Frame();
    group->Spawn();
    group->Spawn();
    EXPECT_EQ(f.Count("Copy"), 3);
}

TEST(AutoDestroyTest, RemovesItsObjectOnTheFirstFrameThatBeginsWithNoTimeLeft) {
    PopulationFixture f;
    AutoDestroy* now = nullptr;
    AutoDestroy* later = nullptr;
    {
        Scene::Construction scope(f.scene);
        now = f.scene.CreateObject("Now")->AddComponent<AutoDestroy>();
        later = f.scene.CreateObject("Later")->AddComponent<AutoDestroy>();
        later->DestroyTime = 0.25f;
    }
    const ObjectRef a = now->gameObject().ref(), b = later->gameObject().ref();
    // The first object keeps its default time, which leaves it nothing to wait for. The other goes
    // from 0.25 to 0.15, then 0.05, then -0.05, and is removed by the frame after that.
    f.Frame(0.1f);
    EXPECT_FALSE(a.get());
    f.Frame(0.1f);
    f.Frame(0.1f);
    EXPECT_TRUE(b.get());  // 0.25 - 0.3 left after this frame's countdown
    f.Frame(0.1f);
    EXPECT_FALSE(b.get());

    // Paused, nothing runs out.
    {
        Scene::Construction scope(f.scene);
        later = f.scene.CreateObject("Paused")->AddComponent<AutoDestroy>();
        later->DestroyTime = 0.05f;
    }
    const ObjectRef c = later->gameObject().ref();
    f.scene.SetTimeScale(0.0f);
    // Unpaused, 0.05 seconds would be used up after about three of these frames.
    f.Frames(100);
    EXPECT_TRUE(c.get());
}

TEST(CharacterColor2DTest, EachGroupGetsOneOpaqueRandomColour) {
    PopulationFixture f;
    CharacterColor2D* colours = nullptr;
    std::vector<SpriteRenderer*> sprites;
    {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Figure");
        for (int i = 0; i < 5; ++i) sprites.push_back(f.scene.CreateObject("Sprite", o)->AddComponent<SpriteRenderer>());
        colours = o->AddComponent<CharacterColor2D>();
        // The third group gets no sprites, yet it must receive a colour like the others.
        colours->spriteGroups.resize(3);
        colours->spriteGroups[0].sprites = {sprites[0], sprites[1]};
        colours->spriteGroups[1].sprites = {sprites[2], sprites[3], sprites[4]};
        // A value outside 0 to 1, so a group that was passed over fails the range checks below.
        colours->spriteGroups[0].color = colours->spriteGroups[1].color = colours->spriteGroups[2].color = Vec4(-1.0f);
    }
    f.Frame();
    const auto& g = colours->spriteGroups;
    for (const SpriteGroup& group : g) {
        EXPECT_FLOAT_EQ(group.color.w, 1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(group.color[k], 0.0f);
            EXPECT_LE(group.color[k], 1.0f);
        }
    }
    EXPECT_EQ(sprites[0]->color, g[0].color);
    EXPECT_EQ(sprites[1]->color, g[0].color);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(sprites[static_cast<size_t>(i)]->color, g[1].color);
    EXPECT_NE(g[0].color, g[1].color);

    // Red, green and blue in that order from the shared generator.
    Random replay(7);
    EXPECT_FLOAT_EQ(g[0].color.x, replay.Range(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(g[0].color.y, replay.Range(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(g[0].color.z, replay.Range(0.0f, 1.0f));
}

}  // namespace
}  // namespace ls::test
