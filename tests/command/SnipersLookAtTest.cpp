// The snipers' look-at marker with the shipped sniper and marker templates: what it tells the
// snipers at its creation, and when it removes itself.
#include <gtest/gtest.h>

#include "combat/MarksmenFixture.h"
#include "command/UnitSnipersLookAt.h"

namespace ls::test {
namespace {

class SnipersLookAtTest : public ::testing::Test, public MarksmenFixture {
protected:
    // Snipers facing +z (yaw 0) or +x (yaw 90) that never turn on their own.
    UnitSniper* Still(const Vec3& at, float yaw) {
        UnitSniper* s = Sniper(at, yaw);
        s->look_turn_speed = 0.0f;
        return s;
    }
    // A marker is read through its handle: once removed, its object is gone after the frame.
    ObjectRef Marker(const Vec3& at) { return Put(lookAt, at)->ref(); }
    static bool Exists(const ObjectRef& m) { return m.get() != nullptr; }
    static UnitSnipersLookAt* Relay(const ObjectRef& m) { return m->GetComponent<UnitSnipersLookAt>(); }
};

TEST_F(SnipersLookAtTest, WithNoSniperTheMarkerStays) {
    f.Frame();
    const ObjectRef m = Marker(Vec3(0, 0, 10));
    f.Frames(5);
    EXPECT_TRUE(Exists(m));
    EXPECT_EQ(Relay(m)->value, 0);
    EXPECT_EQ(Relay(m)->uc.get(), f.units);
}

TEST_F(SnipersLookAtTest, OneSniperIsTurnedWithItsCandidatesClearedAndTheMarkerGoesOnceItFaces) {
    UnitSniper* s = Sniper(Vec3(0), 0.0f);
    s->look_turn_speed = 0.5f;
    f.Frame();
    GameObject* z = Put(zombie, Vec3(30, 0, 30));
    s->targets = {z->ref()};
    const ObjectRef m = Marker(Vec3(10, 0, 0));
    f.Frame();  // the marker's creation step, then the sniper's first turn
    EXPECT_EQ(s->look_at_transform.get(), m.get());
    EXPECT_TRUE(s->targets.empty());
    int frames = 0;
    while (Exists(m) && frames++ < 60) f.Frame();
    EXPECT_FALSE(Exists(m));
    EXPECT_TRUE(s->SniperDirectionRight(Vec3(10, 0, 0)));
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(SnipersLookAtTest, ThreeSnipersCountDoneResultsInListOrderAcrossFrames) {
    // The first looks away, the other two already face the marker at (0, 0, 20).
    UnitSniper* away = Still(Vec3(0), 90.0f);
    Still(Vec3(0.5f, 0, 0), 0.0f);
    Still(Vec3(-0.5f, 0, 0), 0.0f);
    f.Frame();
    const ObjectRef m = Marker(Vec3(0, 0, 20));
    f.Frame();
    for (int i = 0; i < 3; ++i) {
        f.Frame();
        // Reset by the first, then one for each of the others: 0, 1, 2.
        EXPECT_EQ(Relay(m)->value, 2);
        EXPECT_TRUE(Exists(m));
        // The one that does not face it is told again, though it had finished its own turn.
        EXPECT_EQ(away->look_at_transform.get(), m.get());
    }
    away->gameObject().SetRotation(math::Identity());
    f.Frame();
    EXPECT_FALSE(Exists(m));
}

TEST_F(SnipersLookAtTest, DoneResultsCarryOverFromTheEndOfOneFrameToTheStartOfTheNext) {
    // The first looks away, the second faces the marker: each frame ends at 1.
    UnitSniper* first = Still(Vec3(0), 90.0f);
    UnitSniper* second = Still(Vec3(0.5f, 0, 0), 0.0f);
    f.Frame();
    const ObjectRef m = Marker(Vec3(0, 0, 20));
    f.Frames(2);
    EXPECT_EQ(Relay(m)->value, 1);
    // Now the first faces it and the second looks away: the first's result, added to the
    // second's from the frame before, is enough.
    first->gameObject().SetRotation(math::Identity());
    second->gameObject().SetRotation(math::Euler(0, 90, 0));
    f.Frame();
    EXPECT_FALSE(Exists(m));
}

TEST_F(SnipersLookAtTest, ANewerMarkerRemovesTheOlderAndTakesTheSnipers) {
    UnitSniper* s = Still(Vec3(0), 0.0f);
    f.Frame();
    const ObjectRef first = Marker(Vec3(20, 0, 0));
    f.Frame();
    const ObjectRef second = Marker(Vec3(-20, 0, 0));
    f.Frame();
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(s->look_at_transform.get(), second.get());
}

}  // namespace
}  // namespace ls::test
