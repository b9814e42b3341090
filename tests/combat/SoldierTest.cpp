#include <cmath>

#include "SoldierVehicleFixture.h"

namespace ls::test {
namespace {

using SoldierTest = SoldierVehicleFixture;

TEST_F(SoldierTest, EntersTheLiveListAndLeavesItOnDestroyObject) {
    UnitPolice* s = Soldier(Vec3(0));
    Begin();
    ASSERT_EQ(f.units->Soldiers.size(), 1u);
    EXPECT_EQ(s->shoot_speed_static, 0.5f);
    EXPECT_EQ(s->agent.get(), s->GetComponent<NavMeshAgent>());
    f.scene.SendMessage(&s->gameObject(), "DestroyObject");
    EXPECT_TRUE(f.units->Soldiers.empty());  // in the same call
    EXPECT_EQ(Sounds(), 0);
    EXPECT_EQ(f.Count("Blood"), 0);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(SoldierTest, OnlyAStrictlyCloserZombieReplacesTheTarget) {
    struct Case {
        const char* tag;
        float distance;  // of the reported object; the current target is 4 away
        bool replaces;
    };
    const Case cases[] = {
        {"Zombie", 4.0f, false},  // a tie keeps the target
        {"Zombie", 3.99f, true},
        {"Zombie", 9.0f, false},
        {"Human", 1.0f, false},
        {"human", 1.0f, false},
        {"zombie", 1.0f, false},
    };
    UnitPolice* s = Soldier(Vec3(0));
    Begin();
    for (const Case& c : cases) {
        GameObject* current = Zombie(Vec3(0, 0, 4));
        s->target = ObjectRef();
        s->SeeNewObject(current);
        ASSERT_EQ(s->target.get(), current);
        GameObject* seen = f.scene.CreateObject("Seen");
        seen->SetTag(c.tag);
        seen->SetPosition(Vec3(-c.distance, 0, 0));
        s->SeeNewObject(seen);
        EXPECT_EQ(s->target.get(), c.replaces ? seen : current) << c.tag << " at " << c.distance;
    }
    // A target killed this frame by someone else no longer holds its place.
    GameObject* dead = Zombie(Vec3(0, 0, 1));
    s->target = dead->ref();
    f.scene.SendMessage(dead, "DestroyObject");
    GameObject* far = Zombie(Vec3(0, 0, 12));
    s->SeeNewObject(far);
    EXPECT_EQ(s->target.get(), far);
}

TEST_F(SoldierTest, FiresAtExactlyItsRangeAndOnlyTurnsBeyondIt) {
    struct Case {
        float distance;
        bool fires;
    };
    for (const Case c : {Case{15.0f, true}, Case{15.01f, false}}) {
        UnitPolice* s = Soldier(Vec3(0), 100, 0.0f);
        GameObject* z = Zombie(Vec3(c.distance, 0, 0));
        const ObjectRef zombie = z->ref();  // a zombie shot dead is freed with its frame
        Begin();
        s->SeeNewObject(z);
        const int sounds = Sounds();
        f.Frame(0.1f);
        EXPECT_EQ(f.units->Zombies.empty(), c.fires) << c.distance;
        EXPECT_EQ(Sounds() - sounds, c.fires ? 1 : 0) << c.distance;
        // Turning either way: the upper body swung part of the way towards the zombie.
        const Vec3 facing = s->rotateTransform.get()->forward();
        EXPECT_GT(facing.x, 0.1f) << c.distance;
        f.scene.Destroy(&s->gameObject());
        if (GameObject* alive = zombie.get()) f.scene.Destroy(alive);
        f.Frame(0.0f);
    }
}

TEST_F(SoldierTest, FirstShotAfterTheLevelDelayThenIntervalsBetweenOnceAndFiveThirdsOfIt) {
    // Accuracy 0: the zombie survives and every shot can be seen by its blood mark and sound.
    UnitPolice* s = Soldier(Vec3(0), 0, 0.5f);
    GameObject* z = Zombie(Vec3(5, 0, 0));
    Begin();
    s->SeeNewObject(z);
    // 0.125 s frames count 0.5 down to exactly 0 in four frames; the fifth fires.
    f.Frames(4, 0.125f);
    EXPECT_EQ(f.Count("Blood"), 0);
    EXPECT_EQ(s->shoot_speed, 0.0f);
    f.Frame(0.125f);
    EXPECT_EQ(f.Count("Blood"), 1);
    float lo = 10.0f, hi = 0.0f;
    for (int shots = 0; shots < 200; ++shots) {
        const float next = s->shoot_speed;
        lo = std::min(lo, next);
        hi = std::max(hi, next);
        s->shoot_speed = 0.0f;
        s->Shooting();
    }
    EXPECT_GE(lo, 0.5f);
    EXPECT_LE(hi, 0.5f + 0.5f / 1.5f);
    EXPECT_GT(hi - lo, 0.2f);  // really drawn, not fixed
    // Out of range the timer stands still.
    s->shoot_speed = 0.3f;
    z->SetPosition(Vec3(20, 0, 0));
    f.Frames(10, 0.1f);
    EXPECT_EQ(s->shoot_speed, 0.3f);
    EXPECT_EQ(s->target.get(), z);  // out of range is not out of mind
    EXPECT_EQ(f.game->ZombiesKilled, 0);
}

TEST_F(SoldierTest, AccuracyDecidesTheKillButEveryShotBleedsAndSounds) {
    struct Case {
        int32_t accuracy;
        int32_t kills;
    };
    for (const Case c : {Case{0, 0}, Case{100, 1}}) {
        f.game->ZombiesKilled = 0;
        UnitPolice* s = Soldier(Vec3(0), c.accuracy, 0.0f);
        GameObject* z = Zombie(Vec3(3, 0, 0));
        const ObjectRef zombie = z->ref();  // a zombie shot dead is freed with its frame
        Begin();
        const int blood = f.Count("Blood"), sounds = Sounds();
        s->SeeNewObject(z);
        f.Frame(0.1f);
        EXPECT_EQ(f.game->ZombiesKilled, c.kills) << c.accuracy;
        EXPECT_EQ(f.Count("Blood") - blood, 1) << c.accuracy;
        EXPECT_EQ(Sounds() - sounds, 1) << c.accuracy;
        EXPECT_EQ(f.units->Zombies.empty(), c.kills == 1) << c.accuracy;
        EXPECT_NEAR(f.scene.FindByName("Blood")->position().x, 3.0f, 1e-5f);
        f.scene.Destroy(&s->gameObject());
        if (GameObject* alive = zombie.get()) f.scene.Destroy(alive);
        f.Frame(0.0f);
    }
}

TEST_F(SoldierTest, TwoSoldiersFiringAtOneZombieInOneFrameCountOneKill) {
    UnitPolice* a = Soldier(Vec3(0), 100, 0.0f);
    UnitPolice* b = Soldier(Vec3(0, 0, 2), 100, 0.0f);
    GameObject* z = Zombie(Vec3(4, 0, 0));
    Begin();
    a->SeeNewObject(z);
    b->SeeNewObject(z);
    f.Frame(0.1f);
    EXPECT_EQ(f.game->ZombiesKilled, 1);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(SoldierTest, UpperBodyTurnsByFourTimesTheFrameTimeAndStaysLevel) {
    UnitPolice* s = Soldier(Vec3(0), 0, 100.0f);
    GameObject* z = Zombie(Vec3(6, 3, 0));  // to the right and above
    Begin();
    s->SeeNewObject(z);
    GameObject* upper = s->rotateTransform.get();
    f.Frame(0.1f);  // 40% of the 90-degree turn
    EXPECT_NEAR(math::Angle(upper->rotation(), math::Identity()), 36.0f, 0.1f);
    EXPECT_NEAR(upper->forward().y, 0.0f, 1e-5f);
    f.Frame(0.5f);  // a share above 1 counts as 1
    EXPECT_NEAR(upper->forward().x, 1.0f, 1e-5f);
    // Without a target it faces the way it walks, and keeps its rotation standing still.
    f.scene.SendMessage(z, "DestroyObject");
    f.Frame(0.1f);
    EXPECT_NEAR(upper->forward().x, 1.0f, 1e-5f);
}

TEST_F(SoldierTest, HoldsItsGroundThenSpreadsAroundAWaypointAndStopsWithinOne) {
    UnitPolice* s = Soldier(Vec3(3, 0, 4));
    Begin();
    NavMeshAgent* agent = s->agent.get();
    for (int i = 0; i < 3; ++i) {
        s->gameObject().SetPosition(Vec3(3.0f + static_cast<float>(i), 0, 4));  // pushed by the crowd
        f.Frame(0.1f);
        EXPECT_EQ(agent->destination(), s->gameObject().position());
    }
    GameObject* marker = f.scene.CreateObject("Marker");
    marker->SetPosition(Vec3(20, 0.5f, 20));
    for (int i = 0; i < 200; ++i) {
        s->SetDestination(marker);
        const Vec3 d = s->destinationPosition - marker->position();
        ASSERT_LE(std::fabs(d.x), 2.0f);
        ASSERT_LE(std::fabs(d.z), 2.0f);
        ASSERT_EQ(d.y, 0.0f);
    }
    f.Frame(0.1f);
    EXPECT_EQ(agent->destination(), s->destinationPosition);
    EXPECT_EQ(s->destination.get(), marker);
    // Arrival: within 1 of its own point the destination is dropped and it stands.
    s->gameObject().SetPosition(s->destinationPosition + Vec3(0.99f, 0, 0));
    f.Frame(0.1f);
    EXPECT_EQ(s->destination.get(), nullptr);
    EXPECT_EQ(agent->destination(), s->gameObject().position());
}

TEST_F(SoldierTest, RidesHiddenAndGetsOutNearTheWreckSilently) {
    UnitPolice* s = Soldier(Vec3(0));
    GameObject* car = f.scene.CreateObject("Car");
    car->SetPosition(Vec3(10, 0, 10));
    Begin();
    // Not riding: getting out changes nothing, not even the position.
    s->GetOutOfVehicle();
    EXPECT_EQ(s->gameObject().position(), Vec3(0));
    s->GetInVehicle(car);
    EXPECT_TRUE(s->in_vehicle);
    EXPECT_FALSE(s->animator->gameObject().activeSelf());
    EXPECT_TRUE(s->gameObject().activeInHierarchy());
    EXPECT_FALSE(s->agent->enabled());
    car->SetPosition(Vec3(12, 0, 14));
    f.Frame(0.1f);
    EXPECT_EQ(s->gameObject().position(), Vec3(12, 0, 14));
    const int sounds = Sounds();
    f.scene.Destroy(car);
    f.Frame(0.1f);  // the car is gone at the end of this frame
    EXPECT_TRUE(s->in_vehicle);
    f.Frame(0.1f);
    EXPECT_FALSE(s->in_vehicle);
    const Vec3 p = s->gameObject().position();
    EXPECT_LE(std::fabs(p.x - 12.0f), 2.0f);
    EXPECT_LE(std::fabs(p.z - 14.0f), 2.0f);
    EXPECT_TRUE(s->animator->gameObject().activeSelf());
    EXPECT_TRUE(s->agent->enabled());
    EXPECT_EQ(Sounds(), sounds);  // the soldier itself makes no sound getting out
}

}  // namespace
}  // namespace ls::test
