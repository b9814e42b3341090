// The sniper from its shipped template: the sector that grows with height, the turn towards a
// look-at point, the aiming line and the fixed interval, and its candidate list.
#include <cmath>

#include <gtest/gtest.h>

#include "MarksmenFixture.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/PointLight.h"

namespace ls::test {
namespace {

// A point `distance` ahead of the origin at `degrees` to the right, rounded to floats so that its
// angle is never below the one asked for (the nearest float point to 5 degrees lies at 4.9999997).
Vec3 AtDegrees(float degrees, float distance, float height) {
    const double a = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    float x = static_cast<float>(distance * std::sin(a));
    const float z = static_cast<float>(distance * std::cos(a));
    while (std::atan2(static_cast<double>(x), static_cast<double>(z)) < a) x = std::nextafter(x, 1e9f);
    return Vec3(x, height, z);
}

class SniperTest : public ::testing::Test, public MarksmenFixture {
protected:
    GameObject* Child(UnitSniper* s, const char* name) { return s->gameObject().Find(name); }
    int Blood() const { return f.Count("BloodMark"); }
};

TEST_F(SniperTest, TheSectorGrowsWithHeightAndSensesAtGroundLevel) {
    // 36 ahead on the ground: beyond the sector of a sniper on the ground (30 deep), inside that
    // of one standing 10 up (45 deep).
    const struct {
        float height;
        float scale;
        bool sees;
    } cases[] = {{0.0f, 20.0f, false}, {10.0f, 30.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        MarksmenFixture m;
        m.Square(60.0f);
        UnitSniper* s = m.Sniper(Vec3(3, c.height, -20));
        GameObject* z = m.Still(m.zombie, Vec3(3, 0, 16));
        m.f.Frames(3);
        for (const char* part : {"Sense", "Sector"}) {
            const GameObject* o = s->gameObject().Find(part);
            ASSERT_NE(o, nullptr);
            EXPECT_NEAR(o->position().x, 3.0f, 1e-4f);
            EXPECT_NEAR(o->position().y, 0.5f, 1e-4f);
            EXPECT_NEAR(o->position().z, -20.0f, 1e-4f);
            EXPECT_EQ(o->localScale(), Vec3(c.scale, c.scale, 0.5f));
        }
        EXPECT_TRUE(s->trigger->activeSelf());
        EXPECT_EQ(s->target.get() == z, c.sees);
        EXPECT_EQ(s->targets.size(), c.sees ? 1u : 0u);
        EXPECT_TRUE(m.f.errors.empty()) << m.f.errors.front();
    }
}

TEST_F(SniperTest, TurnsUntilFacingWithinFiveDegreesAndNeitherAimsNorFiresMeanwhile) {
    const struct {
        float degrees;
        bool stops;
    } cases[] = {{5.0f, false}, {4.9f, true}, {0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        MarksmenFixture m;
        UnitSniper* s = m.Sniper(Vec3(0, 4, 0));
        s->look_turn_speed = 0.0f;  // stays put: the test is the angle alone
        GameObject* z = m.Still(m.zombie, Vec3(0, 0, 8));
        m.f.Frame();
        s->target = z;
        s->shoot_speed = 0.0f;  // would fire at once if it were not turning
        // The marker's height plays no part.
        GameObject* marker = m.f.scene.CreateObject("Marker");
        marker->SetPosition(AtDegrees(c.degrees, 20.0f, -7.0f));
        s->SetLookAtTransform(marker);
        m.f.Frame();
        EXPECT_EQ(s->look_at_transform.get() == nullptr, c.stops);
        EXPECT_TRUE(s->sector->activeSelf());  // shown while turning
        EXPECT_EQ(m.f.game->ZombiesKilled, 0);
        EXPECT_EQ(s->shoot_speed, 0.0f);
        m.f.Frame();
        EXPECT_EQ(s->sector->activeSelf(), !c.stops);
        EXPECT_EQ(m.f.game->ZombiesKilled, c.stops ? 1 : 0);
    }
}

TEST_F(SniperTest, TurnsByTheGivenShareOfTheWayEachFrame) {
    UnitSniper* s = Sniper(Vec3(0), 0.0f);
    s->look_turn_speed = 0.5f;
    GameObject* marker = f.scene.CreateObject("Marker");
    marker->SetPosition(Vec3(10, 0, 0));  // 90 degrees to the right
    s->SetLookAtTransform(marker);
    f.Frame();
    EXPECT_NEAR(s->gameObject().eulerAngles().y, 45.0f, 0.5f);
    f.Frame();
    EXPECT_NEAR(s->gameObject().eulerAngles().y, 67.5f, 1.0f);
    for (int i = 0; i < 10; ++i) f.Frame();
    EXPECT_EQ(s->look_at_transform.get(), nullptr);
}

TEST_F(SniperTest, AimingLineAfterAThirdOfTheIntervalThenAShotThatKillsAndAFixedInterval) {
    UnitSniper* s = Sniper(Vec3(0, 6, 0));
    ASSERT_EQ(s->shoot_speed, 3.0f);
    // Behind the sniper, out of its sector: only the list given here counts.
    GameObject* first = Still(zombie, Vec3(2, 0, -12));
    const ObjectRef firstRef = first->ref();
    GameObject* second = Still(zombie, Vec3(-2, 0, -14));
    const float dt = 0.25f;
    f.Frame(dt);
    s->targets = {first->ref()};
    f.Frame(dt);  // picks it
    ASSERT_EQ(s->target.get(), first);
    LineDisplay* line = s->lineRenderer.get();
    ASSERT_NE(line, nullptr);
    // 1 s of aiming leaves 2 s, which is not yet below two thirds of 3 s.
    for (int i = 0; i < 4; ++i) f.Frame(dt);
    EXPECT_FLOAT_EQ(s->shoot_speed, 2.0f);
    EXPECT_FALSE(line->enabled());
    f.Frame(dt);
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->EndPoint(), first->position());
    EXPECT_EQ(line->StartPoint(), s->RayStartPosition->position());
    // The weapon points at the target, level.
    const Vec3 aim = s->rotateTransform->forward();
    EXPECT_NEAR(aim.y, 0.0f, 1e-5f);
    EXPECT_NEAR(math::Angle(aim, Vec3(first->position().x, 0, first->position().z)), 0.0f, 3.0f);

    int frames = 0;
    while (f.game->ZombiesKilled == 0 && frames++ < 40) f.Frame(dt);
    EXPECT_EQ(frames, 8);  // 6 more to count down to 0, one to fire
    EXPECT_EQ(f.game->ZombiesKilled, 1);
    EXPECT_EQ(firstRef.get(), nullptr);  // killed, and freed with the frame
    EXPECT_FALSE(line->enabled());
    EXPECT_EQ(s->shoot_speed, 3.0f);
    EXPECT_EQ(Blood(), 1);
    // The muzzle flashes: the animator's shot plays the effect and the light.
    GameObject* muzzle = s->RayStartPosition.get();
    EXPECT_TRUE(muzzle->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_GT(muzzle->GetComponent<PointLight>()->Brightness(), 0.0f);

    // The next target: exactly the fixed 3 s of countdown (12 frames) and the shot.
    f.Frame(dt);
    s->targets = {second->ref()};
    f.Frame(dt);
    ASSERT_EQ(s->target.get(), second);
    frames = 0;
    while (f.game->ZombiesKilled == 1 && frames++ < 40) f.Frame(dt);
    EXPECT_EQ(frames, 13);
    EXPECT_EQ(f.game->ZombiesKilled, 2);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(SniperTest, CandidatesAreZombiesListedOnceAndAnyLeavingDropsTheCurrentTarget) {
    UnitSniper* s = Sniper(Vec3(0));
    f.Frame();
    GameObject* a = Still(zombie, Vec3(5, 0, 10));
    GameObject* b = Still(zombie, Vec3(-5, 0, 10));
    GameObject* civilianObj = Still(civilian, Vec3(0, 0, 10));
    s->SeeNewObject(a);
    s->SeeNewObject(a);
    s->SeeNewObject(civilianObj);
    s->SeeNewObject(b);
    ASSERT_EQ(s->targets, (std::vector<ObjectRef>{a->ref(), b->ref()}));

    // b leaves while a is aimed at: a is dropped and forgotten, b stays a candidate.
    s->target = a;
    s->LoseObject(b);
    EXPECT_EQ(s->target.get(), nullptr);
    EXPECT_EQ(s->targets, (std::vector<ObjectRef>{b->ref()}));
    // A civilian leaving changes nothing; with no target, a zombie leaving changes nothing.
    s->target = b;
    s->LoseObject(civilianObj);
    EXPECT_EQ(s->target.get(), b);
    s->target = ObjectRef();
    s->LoseObject(b);
    EXPECT_EQ(s->targets.size(), 1u);

    // A new look-at point empties the list but keeps the target.
    s->target = b;
    s->ClearTargetsList();
    EXPECT_TRUE(s->targets.empty());
    EXPECT_EQ(s->target.get(), b);
}

TEST_F(SniperTest, ATargetKilledBySomeoneElseThisFrameIsNotShotAndCountedAgain) {
    UnitSniper* s = Sniper(Vec3(0));
    GameObject* z = Still(zombie, Vec3(0, 0, 10));
    f.Frame();
    s->target = z;
    s->shoot_speed = 0.0f;
    f.scene.SendMessage(z, "DestroyObject");  // another unit's hit, earlier in the frame
    s->Shooting();
    EXPECT_EQ(f.game->ZombiesKilled, 0);
    EXPECT_EQ(Blood(), 0);
    // Destroyed candidates leave the list one frame at a time, and the sniper goes back to watching.
    f.Frame();
    EXPECT_EQ(s->target.get(), nullptr);
}

TEST_F(SniperTest, EntersTheLiveListAndLeavesItOnDestroyObject) {
    UnitSniper* s = Sniper(Vec3(0));
    f.Frame();
    ASSERT_EQ(f.units->Snipers.size(), 1u);
    EXPECT_EQ(f.units->Snipers[0], &s->gameObject());
    EXPECT_EQ(s->shoot_speed_static, 3.0f);
    f.scene.SendMessage(&s->gameObject(), "DestroyObject");
    EXPECT_TRUE(f.units->Snipers.empty());
    EXPECT_TRUE(s->gameObject().destroyed());
}

}  // namespace
}  // namespace ls::test
