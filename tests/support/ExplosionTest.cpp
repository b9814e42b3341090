/*
 * Checks whom an explosion kills, counts and messages, and what it logs. Each test builds a scene
 * from SupportFixture, places victims or surfaces, spawns a blast from a template and runs a
 * frame, after which the counters, the messages and the error log are compared. Counting and
 * messaging are checked apart, because the blast counts by behaviour and sends its death message
 * by the tag of the collider it hits.
 */
#include <functional>

#include <gtest/gtest.h>

#include "SupportFixture.h"

namespace ls::test {
namespace {

using Kind = SupportFixture::Kind;

// One blast of radius 3 at the origin over what each case sets up; the case names the object
// whose death messages it checks.
struct BlastCase {
    const char* name;
    // Fills a fresh scene and returns the object to watch, which need not be the one the blast
    // hits.
    std::function<GameObject*(SupportFixture&)> setup;
    int humansKilled;
    int zombiesKilled;
    // Counted on the watched object alone, so a message sent to its child does not show here.
    int messages;
    bool destroyed;  // by its own zombie's or civilian's handler
};

TEST(Explosion, CountsAndKillsByColliderTagAndBehaviour) {
    const BlastCase cases[] = {
        {"a zombie", [](SupportFixture& f) { return f.Victim("Zombie", Vec3(1, 0, 0), Kind::Zombie); }, 0, 1, 1, true},
        {"a civilian", [](SupportFixture& f) { return f.Victim("Human", Vec3(0, 0, 2), Kind::Human); }, 1, 0, 1, true},
        {"a zombie with two colliders in the sphere",
         [](SupportFixture& f) {
             GameObject* z = f.Victim("Zombie", Vec3(1, 0, 0), Kind::Zombie);
             Scene::Construction scope(f.scene);
             // A second collider on the same object makes one blast find the zombie twice, so both
             // the kill counter and the messages are expected to reach 2.
             z->AddComponent<BoxCollider>()->size = Vec3(0.5f);
             return z;
         },
         0, 2, 2, true},
        {"an untagged zombie: counted, left standing",
         [](SupportFixture& f) { return f.Victim("Untagged", Vec3(1, 0, 0), Kind::Zombie); }, 0, 1, 0, false},
        {"a tagged unit of the player's: told to die, not counted",
         [](SupportFixture& f) { return f.Victim("Soldier", Vec3(2, 0, 0)); }, 0, 0, 1, false},
        {"an untagged collider on a zombie's child: neither",
         [](SupportFixture& f) {
             // The root stands 20 units off, well outside the radius of 3, so only the child's
             // collider is hit. It has neither a tag nor a zombie behaviour of its own, and the
             // parent's do not stand in for them.
             GameObject* root = f.Victim("Zombie", Vec3(20, 0, 0), Kind::Zombie);
             f.Victim("Untagged", Vec3(1, 0, 0), Kind::None, root);
             return root;
         },
         0, 0, 0, false},
        {"a tagged child of an untagged zombie: messaged, judged by itself",
         [](SupportFixture& f) {
             // The reverse of the case above: the child's own tag earns the message, but without a
             // behaviour on the child no kill is counted.
             GameObject* root = f.Victim("Untagged", Vec3(20, 0, 0), Kind::Zombie);
             return f.Victim("Zombie", Vec3(1, 0, 0), Kind::None, root);
         },
         0, 0, 1, false},
        {"a zombie just outside the radius",
         [](SupportFixture& f) { return f.Victim("Zombie", Vec3(0, 0, 3.15f), Kind::Zombie); }, 0, 0, 0, false},
        {"a zombie just inside it",
         [](SupportFixture& f) { return f.Victim("Zombie", Vec3(0, 0, 2.95f), Kind::Zombie); }, 0, 1, 1, true},
    };
    for (const BlastCase& c : cases) {
        SupportFixture f;
        // Equal bounds leave nothing to chance: the radius is exactly 3, which the cases at 2.95
        // and 3.15 depend on.
        const TemplateRef blast = f.ExplosionTemplate(3.0f, 3.0f);
        GameObject* watched = c.setup(f);
        f.Explode(blast, Vec3(0.0f));
        // Read before the frame ends, while what was killed is still there to be looked at.
        f.scene.RunFrame(1.0f / 60.0f);
        EXPECT_EQ(f.game->HumanKilled, c.humansKilled) << c.name;
        EXPECT_EQ(f.game->ZombiesKilled, c.zombiesKilled) << c.name;
        EXPECT_EQ(SupportFixture::Deaths(watched), c.messages) << c.name;
        EXPECT_EQ(watched->destroyed(), c.destroyed) << c.name;
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(f.errors.empty()) << c.name << ": " << f.errors.front();
        f.scene.EndFrame();
    }
}

TEST(Explosion, RadiusIsDrawnBetweenItsBoundsAndCountsAfterTheMatchToo) {
    SupportFixture f;
    f.game->GameOver = true;
    const TemplateRef blast = f.ExplosionTemplate(2.0f, 3.0f);
    // Ten blasts far apart, each with a zombie always inside the lower bound and one always
    // beyond the upper one.
    for (int i = 0; i < 10; ++i) {
        // Blasts 40 units apart with a radius of at most 3 cannot reach each other's zombies.
        const Vec3 at(40.0f * static_cast<float>(i), 0.0f, 0.0f);
        f.Victim("Zombie", at + Vec3(1.85f, 0, 0), Kind::Zombie);
        f.Victim("Zombie", at + Vec3(0, 0, 3.2f), Kind::Zombie);
        f.Explode(blast, at);
    }
    f.Frame();
    // GameOver was set before the blasts, so reaching 10 shows that kills still count then; the
    // other ten zombies must be left standing.
    EXPECT_EQ(f.game->ZombiesKilled, 10);
    EXPECT_EQ(f.Count("ZombieVictim"), 10);
}

TEST(Explosion, SurfacesStayQuietAndTaggedThingsWithoutAReceiverAreLogged) {
    SupportFixture f;
    const TemplateRef blast = f.ExplosionTemplate(3.0f, 3.0f);
    // All four slabs share one place with their tops at ground level, so the single blast touches
    // every one of them.
    for (const char* tag : {"RoofTop", "Water", "LevelBorder", "UI"}) f.Ground(Vec3(0, -0.5f, 0), Vec3(4, 1, 4), tag);
    f.Explode(blast, Vec3(0.0f));
    f.Frame();
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();

    // Placed 30 units away so that the second blast meets only this slab. Its tag is not among the
    // quiet ones, so it is sent DestroyObject, and with nothing to receive that exactly one error
    // is logged.
    f.Ground(Vec3(30, -0.5f, 0), Vec3(4, 1, 4), "Lamppost");
    f.Explode(blast, Vec3(30, 0, 0));
    f.Frame();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("\"DestroyObject\" has no receiver"), std::string::npos) << f.errors[0];
}

TEST(Explosion, TwoBlastsInOneFrameKillAZombieOnce) {
    SupportFixture f;
    const TemplateRef blast = f.ExplosionTemplate(3.0f, 3.0f);
    f.Victim("Zombie", Vec3(1, 0, 0), Kind::Zombie);
    f.Explode(blast, Vec3(0.0f));
    // The zombie at x = 1 is 1 unit from both centres, so both blasts find it, yet the second must
    // not count it again.
    f.Explode(blast, Vec3(2, 0, 0));
    f.Frame();
    EXPECT_EQ(f.game->ZombiesKilled, 1);
}

TEST(Explosion, LaysItsMarkFlatAtARandomTurnAndNamesWhatTheTemplateLacks) {
    SupportFixture f;
    const TemplateRef blast = f.ExplosionTemplate(1.0f, 1.0f);
    std::vector<GameObject*> marks;
    // Relies on the mark being the first child of the explosion's root.
    for (int i = 0; i < 8; ++i) marks.push_back(f.Explode(blast, Vec3(10.0f * static_cast<float>(i), 0, 0))->children()[0]);
    f.Frame();
    float firstYaw = 0.0f;
    bool turnsDiffer = false;
    for (GameObject* mark : marks) {
        const float h = mark->localPosition().y;
        EXPECT_GE(h, 0.01f);
        EXPECT_LE(h, 0.3f);
        // Flat on the ground: its own up axis lies in the ground plane.
        EXPECT_NEAR(mark->up().y, 0.0f, 1e-4f);
        // The heading of the right axis over the ground gives the turn. One mark more than 0.01
        // radians away from the first is enough to show that the turns vary.
        const float yaw = std::atan2(mark->right().z, mark->right().x);
        if (mark == marks.front()) firstYaw = yaw;
        else if (std::abs(yaw - firstYaw) > 0.01f) turnsDiffer = true;
    }
    EXPECT_TRUE(turnsDiffer);
    EXPECT_TRUE(f.errors.empty());

    // Without its sound list or mark the blast still kills, and says what the template lacks.
    TemplateRef bare;
    GameObject* root = f.TemplateRoot("BareExplosion", bare);
    root->AddComponent<Explosion>()->KillRadiusMax = 3.0f;
    GameObject* z = f.Victim("Zombie", Vec3(200, 0, 0), Kind::Zombie);
    // The handle is taken before the blast because it reads empty once the zombie is gone, when
    // the raw pointer could no longer be used.
    const ObjectRef zombie = z;
    f.Explode(bare, Vec3(200, 0, 0));
    f.Frame();
    EXPECT_FALSE(zombie);
    EXPECT_TRUE(f.LoggedContaining("ExplosionSound is empty"));
    EXPECT_TRUE(f.LoggedContaining("_Sprite is not set"));
}

}  // namespace
}  // namespace ls::test
