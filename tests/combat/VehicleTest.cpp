/*
 * Drives a vehicle by hand through its waypoint stop, its run-overs and wreck, its boarding rules
 * and its animator values. Contacts are not simulated: the tests call SeeNewObject and LoseObject
 * themselves, then step frames of fixed length to separate what happens inside the call from what
 * waits for a later frame. Begin has to run after the objects are built and before they are used,
 * since it carries out their creation steps. Results are read from the live lists, the marks left
 * in the scene and the running total of sounds, which is why the expected sound counts add up
 * within a test.
 */
#include <cmath>

#include "SoldierVehicleFixture.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"

namespace ls::test {
namespace {

using VehicleTest = SoldierVehicleFixture;

TEST_F(VehicleTest, StopsCloserThanTwoFromItsWaypointAndStartsAgainWhenItMoves) {
    struct Case {
        float distance;
        bool stopped;
    };
    // The limit is strict: at exactly 2 the vehicle still drives, at 1.99 it stands.
    for (const Case c : {Case{2.0f, false}, Case{1.99f, true}, Case{30.0f, false}}) {
        UnitVehicle* v = Vehicle(Vec3(0));
        GameObject* marker = f.scene.CreateObject("Marker");
        marker->SetPosition(Vec3(0, 0, c.distance));
        Begin();
        ASSERT_EQ(f.units->Hummers.size(), 1u);
        v->SetDestination(marker);
        f.Frame(0.1f);
        EXPECT_EQ(v->agent->isStopped(), c.stopped) << c.distance;
        if (!c.stopped) {
            EXPECT_EQ(v->agent->destination(), marker->position()) << c.distance;
        }
        if (c.stopped) {
            // Moving the marker from 1.99 to 2 is enough to release the stop, with no new
            // SetDestination call.
            marker->SetPosition(Vec3(0, 0, 2.0f));
            f.Frame(0.1f);
            EXPECT_FALSE(v->agent->isStopped());
            EXPECT_EQ(v->agent->destination(), Vec3(0, 0, 2.0f));
        }
        // A waypoint that is gone leaves the agent as it was.
        const bool before = v->agent->isStopped();
        // The marker goes at the end of the first frame, so only the second one runs without it.
        f.scene.Destroy(marker);
        f.Frames(2, 0.1f);
        EXPECT_EQ(v->agent->isStopped(), before);
        f.scene.Destroy(&v->gameObject());
        // A frame of no length completes the removal, so the next case again finds exactly one
        // vehicle in the list.
        f.Frame(0.0f);
        EXPECT_TRUE(f.units->Hummers.empty()) << "removed by other means, it still leaves the live list";
    }
}

TEST_F(VehicleTest, RunsOverZombiesUntilWreckedAndItsPassengersGetOut) {
    UnitVehicle* v = Vehicle(Vec3(5, 0, 5), 5);
    v->gameObject().SetEulerAngles(Vec3(0, 30, 0));
    UnitPolice* a = Soldier(Vec3(5, 0, 5));
    UnitPolice* b = Soldier(Vec3(6, 0, 5));
    std::vector<GameObject*> zombies;
    for (int i = 0; i < 5; ++i) zombies.push_back(Zombie(Vec3(static_cast<float>(i), 0, 8)));
    Begin();
    v->SeeNewObject(&a->gameObject());
    v->SeeNewObject(&b->gameObject());
    EXPECT_TRUE(a->in_vehicle && b->in_vehicle);
    EXPECT_EQ(Sounds(), 2);  // one get-in each
    // Four hits against a limit of 5: even after a full frame there is no wreck.
    for (int i = 0; i < 4; ++i) v->SeeNewObject(zombies[static_cast<size_t>(i)]);
    f.Frame(0.1f);
    EXPECT_EQ(v->zombies_hit, 4);
    EXPECT_EQ(f.Count("Wreck"), 0);
    // The fifth hit takes the zombie off the live list, bleeds and sounds within the call; the
    // wreck waits for the next frame.
    v->SeeNewObject(zombies[4]);
    EXPECT_EQ(f.units->Zombies.size(), 0u);
    EXPECT_EQ(f.Count("Blood"), 5);
    EXPECT_EQ(Sounds(), 2 + 5);
    EXPECT_EQ(f.game->ZombiesKilled, 0);  // run-overs count nowhere
    f.Frame(0.1f);  // wrecked in this frame step
    EXPECT_EQ(Sounds(), 2 + 5 + 2);  // one get-out per passenger
    EXPECT_TRUE(f.units->Hummers.empty());
    ASSERT_EQ(f.Count("Wreck"), 1);
    const GameObject* w = f.scene.FindByName("Wreck");
    EXPECT_EQ(w->position(), Vec3(5, 0, 5));
    EXPECT_NEAR(math::Angle(w->rotation(), math::Euler(0, 30, 0)), 0.0f, 0.01f);
    // Passengers get out one frame after the wreck appears, each within 2 of it on both axes.
    f.Frame(0.1f);  // the passengers notice
    for (UnitPolice* p : {a, b}) {
        EXPECT_FALSE(p->in_vehicle);
        const Vec3 at = p->gameObject().position();
        EXPECT_LE(std::fabs(at.x - 5.0f), 2.0f);
        EXPECT_LE(std::fabs(at.z - 5.0f), 2.0f);
    }
    EXPECT_EQ(Sounds(), 2 + 5 + 2);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(VehicleTest, ASoldierClimbsInOnceAndAgainOnlyAfterLeavingTheVolume) {
    UnitVehicle* v = Vehicle(Vec3(0));
    UnitPolice* s = Soldier(Vec3(1, 0, 0));
    Begin();
    v->SeeNewObject(&s->gameObject());
    v->SeeNewObject(&s->gameObject());
    EXPECT_EQ(v->soldiers.size(), 1u);
    EXPECT_EQ(Sounds(), 1);
    // Ordered out by a waypoint, still standing inside the volume.
    s->GetOutOfVehicle();
    EXPECT_EQ(Sounds(), 2);  // the vehicle sounds the exit
    // Having got out is not enough to board again: until LoseObject reports him gone, seeing him
    // changes nothing.
    v->SeeNewObject(&s->gameObject());
    EXPECT_FALSE(s->in_vehicle);
    v->LoseObject(&s->gameObject());
    EXPECT_TRUE(v->soldiers.empty());
    v->SeeNewObject(&s->gameObject());
    EXPECT_TRUE(s->in_vehicle);
    EXPECT_EQ(s->vehicle.get(), &v->gameObject());
}

TEST_F(VehicleTest, ForwardAndTurnFollowTheWantedVelocityInTheVehiclesOwnAxes) {
    {
        Scene::Construction scope(f.scene);
        GameObject* ground = f.scene.CreateObject("Ground");
        // Half the thickness below zero, so that the top of the ground lies at height 0, where the
        // vehicle stands.
        ground->SetPosition(Vec3(0, -0.1f, 0));
        ground->AddComponent<WalkableSurface>()->size = Vec3(60, 0.2f, 60);
    }
    ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    struct Case {
        Vec3 to;
        float turn;
    };
    // Turn is a signed angle in radians from the vehicle's forward: a waypoint to the left gives
    // -pi/2, to the right pi/2, straight ahead 0.
    for (const Case c : {Case{Vec3(-15, 0, 0), -math::kPi / 2}, Case{Vec3(15, 0, 0), math::kPi / 2}, Case{Vec3(0, 0, 15), 0.0f}}) {
        UnitVehicle* v = Vehicle(Vec3(0));
        v->GetComponent<NavMeshAgent>()->autoRotate = false;  // keep facing +z while the path is followed
        GameObject* marker = f.scene.CreateObject("Marker");
        marker->SetPosition(c.to);
        Begin();
        f.Frame(0.1f);
        EXPECT_EQ(v->animator->GetFloat("Forward"), 0.0f);  // nothing wanted yet
        v->SetDestination(marker);
        // Six frames give the agent time to get up to speed, which Forward must then match within
        // 0.05.
        f.Frames(6, 0.1f);
        EXPECT_NEAR(v->turnAmount, c.turn, 0.02f);
        EXPECT_NEAR(v->animator->GetFloat("Turn"), c.turn, 0.02f);
        EXPECT_NEAR(v->animator->GetFloat("Forward"), v->agent->speed(), 0.05f);
        f.scene.Destroy(&v->gameObject());
        f.scene.Destroy(marker);
        f.Frame(0.0f);
    }
}

}  // namespace
}  // namespace ls::test
