#include "combat/SoldierVehicleFixture.h"
#include "command/HammerWaypoint.h"
#include "command/SoldiersWaypoint.h"

namespace ls::test {
namespace {

using WaypointTest = SoldierVehicleFixture;

template <class Relay>
Relay* Marker(PopulationFixture& f, const Vec3& at) {
    Scene::Construction scope(f.scene);
    GameObject* o = f.scene.CreateObject("Marker");
    o->SetPosition(at);
    return o->AddComponent<Relay>();
}

TEST_F(WaypointTest, WithNoUnitOfItsKindAMarkerGoesInItsFirstFrame) {
    Begin();
    const ObjectRef soldiers = Marker<SoldiersWaypoint>(f, Vec3(3, 0, 3))->gameObject().ref();
    const ObjectRef vehicles = Marker<HammerWaypoint>(f, Vec3(6, 0, 3))->gameObject().ref();
    f.Frame(0.1f);
    EXPECT_FALSE(soldiers.get());
    EXPECT_FALSE(vehicles.get());
}

TEST_F(WaypointTest, ANewSoldiersMarkerReplacesTheOldAndCallsEveryoneOutOfTheVehicle) {
    UnitPolice* walker = Soldier(Vec3(0));
    UnitPolice* rider = Soldier(Vec3(10, 0, 0));
    UnitVehicle* car = Vehicle(Vec3(10, 0, 0));
    Begin();
    car->SeeNewObject(&rider->gameObject());
    ASSERT_TRUE(rider->in_vehicle);
    SoldiersWaypoint* first = Marker<SoldiersWaypoint>(f, Vec3(30, 0, 30));
    f.Frame(0.1f);
    EXPECT_EQ(walker->destination.get(), &first->gameObject());
    EXPECT_FALSE(rider->in_vehicle);
    EXPECT_EQ(rider->destination.get(), &first->gameObject());
    const ObjectRef firstRef = first->gameObject().ref();
    SoldiersWaypoint* second = Marker<SoldiersWaypoint>(f, Vec3(-30, 0, 30));
    f.Frame(0.1f);
    EXPECT_FALSE(firstRef.get());
    for (UnitPolice* s : {walker, rider}) {
        EXPECT_EQ(s->destination.get(), &second->gameObject());
        EXPECT_EQ(s->agent->destination(), s->destinationPosition);
    }
    // A vehicles' marker is of another class and leaves the soldiers' one alone.
    Marker<HammerWaypoint>(f, Vec3(0, 0, -30));
    f.Frame(0.1f);
    EXPECT_EQ(car->destination.get()->name(), "Marker");
    EXPECT_NE(car->destination.get(), &second->gameObject());
    EXPECT_EQ(walker->destination.get(), &second->gameObject());
}

TEST_F(WaypointTest, AMarkerGoesOnceAsManyArrivalsInARowAsUnitsAreCounted) {
    // One vehicle: gone in the first frame in which it is within 2.2.
    UnitVehicle* only = Vehicle(Vec3(0, 0, 2.3f));
    Begin();
    HammerWaypoint* m = Marker<HammerWaypoint>(f, Vec3(0));
    const ObjectRef ref = m->gameObject().ref();
    f.Frame(0.1f);
    EXPECT_TRUE(ref.get());
    EXPECT_EQ(only->destination.get(), ref.get());
    only->gameObject().SetPosition(Vec3(0, 0, 2.2f));
    f.Frame(0.1f);
    EXPECT_FALSE(ref.get());
    f.scene.Destroy(&only->gameObject());
    f.Frame(0.0f);

    // Three: the first far away, the two others parked at the marker.
    UnitVehicle* far = Vehicle(Vec3(40, 0, 0));
    Vehicle(Vec3(1, 0, 0));
    Vehicle(Vec3(0, 0, 1));
    Begin();
    ASSERT_EQ(f.units->Hummers.size(), 3u);
    HammerWaypoint* three = Marker<HammerWaypoint>(f, Vec3(0));
    const ObjectRef threeRef = three->gameObject().ref();
    for (int i = 0; i < 3; ++i) {
        f.Frame(0.1f);
        EXPECT_EQ(three->value, 2);  // 0 for the far one, then 1 and 2
        EXPECT_TRUE(threeRef.get());
    }
    far->gameObject().SetPosition(Vec3(2, 0, 0));
    f.Frame(0.1f);
    EXPECT_FALSE(threeRef.get());
}

TEST_F(WaypointTest, ArrivalsCountAcrossFramesInListOrder) {
    UnitPolice* a = Soldier(Vec3(0, 0, 10));
    Soldier(Vec3(0, 0, 1));
    Begin();
    SoldiersWaypoint* m = Marker<SoldiersWaypoint>(f, Vec3(0));
    const ObjectRef ref = m->gameObject().ref();
    f.Frame(0.1f);
    EXPECT_EQ(m->value, 1);  // the second one was done at the end of this pass
    a->gameObject().SetPosition(Vec3(0, 0, 2));
    // The first done at the start of the next pass makes two in a row.
    f.Frame(0.1f);
    EXPECT_FALSE(ref.get());
}

}  // namespace
}  // namespace ls::test
