/*
 * Places civilians and bare tagged objects by hand, runs frames, and checks what UnitHuman then
 * asks of its NavMeshAgent. No sensing takes part: a test reports a zombie itself, through
 * SendMessage or a direct SeeNewObject call, and the next frame turns the target into a
 * destination. The expected destinations count on the civilian still standing where it was placed.
 */
#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "population/UnitHuman.h"

namespace ls::test {
namespace {

class HumanTest : public ::testing::Test {
protected:
    PopulationFixture f;
    Material a1, a2, b1;
    static constexpr float kPanic = 5.0f;

    UnitHuman* Civilian(const Vec3& at) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Civilian");
        o->SetTag("Human");
        o->SetPosition(at);
        o->AddComponent<NavMeshAgent>();
        auto* h = o->AddComponent<UnitHuman>();
        h->settings.edit().PanicZombieDistanse = kPanic;
        h->rotateTransform = o;
        h->animator = o->AddComponent<Animator>();
        h->meshRenderer = o->AddComponent<MeshRenderer>();
        // List b has one entry, so a test can name the material it yields; list a has two, so its
        // pick is left unchecked.
        h->settings.edit().mat_random_a = {AssetRef<Material>{&a1, "a1"}, AssetRef<Material>{&a2, "a2"}};
        h->settings.edit().mat_random_b = {AssetRef<Material>{&b1, "b1"}};
        return h;
    }
    // Only a tagged object with no behaviour: it does not move or bite, so distances stay as the
    // test sets them.
    GameObject* Zombie(const Vec3& at) {
        GameObject* o = f.scene.CreateObject("Zombie");
        o->SetTag("Zombie");
        o->SetPosition(at);
        return o;
    }
    Vec3 Destination(UnitHuman* h) const { return h->agent->destination(); }
};

TEST_F(HumanTest, EntersTheLiveListWithItsLookAndSpeedAndLeavesOnDestroyObject) {
    UnitHuman* h = Civilian(Vec3(3, 0, 4));
    f.Frame();
    ASSERT_EQ(f.units->Humans.size(), 1u);
    EXPECT_EQ(f.units->Humans[0], &h->gameObject());
    EXPECT_GE(h->agent->speed(), 1.6f);
    EXPECT_LE(h->agent->speed(), 2.4f);
    ASSERT_EQ(h->meshRenderer->materials.size(), 2u);
    EXPECT_EQ(h->meshRenderer->materials[1].get(), &b1);
    // Idle: it asks to stand where it is.
    EXPECT_EQ(Destination(h), Vec3(3, 0, 4));
    EXPECT_FALSE(h->SeeEvacZone);

    // The message takes it off the live list at once, without a frame, and this way of leaving
    // does not count as a kill.
    f.scene.SendMessage(&h->gameObject(), "DestroyObject");
    EXPECT_TRUE(f.units->Humans.empty());
    EXPECT_TRUE(h->gameObject().destroyed());
    EXPECT_EQ(f.game->HumanKilled, 0);
}

// The walk goes to whichever animator the handle names: the figure's own, or one on another
// object, which is let go once that object has gone.
TEST_F(HumanTest, FeedsTheNamedAnimatorOnItsOwnObjectOrAnotherUntilThatOneGoes) {
    UnitHuman* own = Civilian(Vec3(0, 0, 0));
    UnitHuman* other = Civilian(Vec3(6, 0, 0));
    GameObject* look = nullptr;
    {
        Scene::Construction scope(f.scene);
        look = f.scene.CreateObject("Look");
        // Replaces the handle to the figure's own animator before the first frame runs; the one on
        // look must then receive the three floats.
        other->animator = look->AddComponent<Animator>();
    }
    f.Frame();
    for (UnitHuman* h : {own, other}) {
        ASSERT_TRUE(h->animator);
        EXPECT_EQ(h->animator->floats.size(), 3u) << h->gameObject().name();
    }
    EXPECT_EQ(&other->animator->gameObject(), look);

    f.scene.Destroy(look);
    f.Frames(3);
    EXPECT_FALSE(other->animator);
    EXPECT_TRUE(own->animator);
}

// The destination is the position plus five times the offset from the zombie: 10 + 5 * (10 - 14) =
// -10 on x.
TEST_F(HumanTest, FleesFiveTimesTheZombiesOffsetBeyondItself) {
    UnitHuman* h = Civilian(Vec3(10, 0, 0));
    f.Frame();
    GameObject* z = Zombie(Vec3(14, 0, 0));
    f.scene.SendMessage(&h->gameObject(), "SeeNewObject", z->ref());
    f.Frame();
    EXPECT_EQ(h->target, z);
    EXPECT_EQ(Destination(h), Vec3(-10, 0, 0));  // 20 further, away from the zombie
}

TEST_F(HumanTest, ForgetsTheZombieJustBeyondThePanicDistanceAndStopsTheFrameAfter) {
    UnitHuman* h = Civilian(Vec3(0));
    f.Frame();
    GameObject* z = Zombie(Vec3(0, 0, kPanic));
    h->SeeNewObject(z);
    f.Frame();
    EXPECT_EQ(h->target, z);  // exactly at the distance: still fleeing
    EXPECT_EQ(Destination(h), Vec3(0, 0, -5.0f * kPanic));

    // At 5.01 the target is dropped, but a new destination follows only a frame later: first the
    // old (0, 0, -25) stands, then its own position.
    z->SetPosition(Vec3(0, 0, kPanic + 0.01f));
    f.Frame();
    EXPECT_EQ(h->target, nullptr);
    EXPECT_EQ(Destination(h), Vec3(0, 0, -5.0f * kPanic));  // unchanged this frame
    f.Frame();
    EXPECT_EQ(Destination(h), Vec3(0));
}

TEST_F(HumanTest, OnlyZombiesAreFledAndTheNewestReplacesEvenWhenFarther) {
    UnitHuman* h = Civilian(Vec3(0));
    f.Frame();
    GameObject* near = Zombie(Vec3(1, 0, 0));
    GameObject* far = Zombie(Vec3(0, 0, 4));
    // These come before the zombies are reported, while target is still null, so a wrong match
    // shows; "zombie" in lower case must not match either.
    for (const char* tag : {"Human", "Vehicle", "zombie", "Untagged"}) {
        GameObject* o = f.scene.CreateObject(tag);
        o->SetTag(tag);
        h->SeeNewObject(o);
        EXPECT_EQ(h->target, nullptr) << tag;
    }
    h->SeeNewObject(near);
    h->SeeNewObject(far);
    EXPECT_EQ(h->target, far);
    f.Frame();
    EXPECT_EQ(Destination(h), Vec3(0, 0, -20));

    // A zombie destroyed by someone else is forgotten at once.
    f.scene.Destroy(far);
    f.Frame();
    f.Frame();
    // near still stands 1 unit away, but the civilian does not fall back to it, which would give
    // -5 on x: a replaced zombie is not remembered.
    EXPECT_EQ(Destination(h), Vec3(0));
}

TEST_F(HumanTest, CalledCiviliansWalkToTheZoneAndIgnoreZombies) {
    UnitHuman* h = Civilian(Vec3(0));
    f.Frame();
    GameObject* z = Zombie(Vec3(1, 0, 0));
    h->SeeNewObject(z);
    const Vec3 heli(30, 2, -12);
    Vec3 first(0.0f);
    for (int call = 0; call < 2; ++call) {
        // Each call scatters the point by up to 2 on x and z and keeps its height, so the
        // destination is compared with EvacZone, not with heli.
        h->SetEvacZone(heli);
        EXPECT_TRUE(h->SeeEvacZone);
        EXPECT_LE(std::fabs(h->EvacZone.x - heli.x), 2.0f);
        EXPECT_LE(std::fabs(h->EvacZone.z - heli.z), 2.0f);
        EXPECT_FLOAT_EQ(h->EvacZone.y, heli.y);
        if (call == 0) first = h->EvacZone;
        f.Frame();
        EXPECT_EQ(Destination(h), h->EvacZone);
        h->SeeNewObject(Zombie(Vec3(0.5f, 0, 0)));
        f.Frame();
        EXPECT_EQ(Destination(h), h->EvacZone);
    }
    EXPECT_NE(first, h->EvacZone);  // the second call scattered it again
}

}  // namespace
}  // namespace ls::test
