/*
 * Checks when placed charges go off and what their blasts do. The mine tests use a blast template
 * that merely logs landings, so a blast is an entry in a list; they drive the mine first by direct
 * calls, then through its sensing volume. The C4 test uses a real explosion and the roster's
 * detonation routine, and times each death with handles that empty when their object is gone.
 */
#include <gtest/gtest.h>

#include "SupportFixture.h"
#include "population/UnitTrigger.h"
#include "runtime/physics/Rigidbody.h"
#include "support/UnitC4.h"
#include "support/UnitMine.h"

namespace ls::test {
namespace {

using Kind = SupportFixture::Kind;

class MineTest : public ::testing::Test {
protected:
    SupportFixture f;
    std::vector<LandingLog::Landing> blasts;
    TemplateRef mineTemplate;

    // The rigidbody and UnitMine sit on the root, while the trigger sphere and its UnitTrigger sit
    // on a child, so entries sensed by the child have to reach the root's behaviour.
    MineTest() {
        GameObject* root = f.TemplateRoot("Mine", mineTemplate);
        root->AddComponent<Rigidbody>();
        root->AddComponent<UnitMine>()->ExplosionPrefab = f.LandingTemplate(blasts);
        GameObject* sense = f.scene.templates().CreateObject("Sense", root);
        auto* volume = sense->AddComponent<SphereCollider>();
        volume->isTrigger = true;
        volume->radius = 1.0f;
        sense->AddComponent<UnitTrigger>();
    }

    GameObject* Mine(const Vec3& at) {
        Scene::Construction scope(f.scene);
        return f.scene.Instantiate(mineTemplate, at, math::Identity());
    }
    // A body that walks: the sensing volume only reports moving things.
    GameObject* Walker(const std::string& tag, const Vec3& at) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject(tag + "Walker");
        o->SetTag(tag);
        o->SetPosition(at);
        o->AddComponent<Rigidbody>();
        o->AddComponent<SphereCollider>()->radius = 0.3f;
        return o;
    }
};

TEST_F(MineTest, GoesOffOnlyForZombiesCiviliansAndVehiclesOnceTheMatchRuns) {
    struct Case {
        const char* tag;
        bool explodes;
    };
    const Case cases[] = {{"Zombie", true}, {"Human", true}, {"Vehicle", true},
                          {"human", false}, {"zombie", false}, {"Soldier", false}};
    for (const Case& c : cases) {
        f.game->GameStarted = false;
        GameObject* mine = Mine(Vec3(0.0f));
        f.Frame();
        // At 50 units the walker is far outside the 1.0 sensing sphere, so the direct SeeNewObject
        // calls alone decide the result.
        GameObject* who = Walker(c.tag, Vec3(50, 0, 0));
        mine->GetComponent<UnitMine>()->SeeNewObject(who);
        EXPECT_FALSE(mine->destroyed()) << c.tag << " before the start";
        f.game->GameStarted = true;
        mine->GetComponent<UnitMine>()->SeeNewObject(who);
        EXPECT_EQ(mine->destroyed(), c.explodes) << c.tag;
        f.scene.Destroy(mine);
        f.scene.Destroy(who);
        f.Frame();
    }
    // The log is not cleared between cases, so this is the total: one blast for each of the three
    // tags that explode. Tags are matched by case, hence "human" and "zombie" add nothing.
    EXPECT_EQ(blasts.size(), 3u);
}

TEST_F(MineTest, IgnoresWhatStoodOnItBeforeTheStartAndBlowsUnderTheNextZombie) {
    GameObject* mine = Mine(Vec3(0.0f));
    Walker("Zombie", Vec3(0.5f, 0, 0));
    f.Frames(3);
    f.game->GameStarted = true;
    f.Frames(30);  // still standing inside: reported once, on entry, before the start
    EXPECT_FALSE(mine->destroyed());
    EXPECT_TRUE(blasts.empty());

    // Two zombies stepping on it together make one blast, where the mine lay.
    Walker("Zombie", Vec3(0, 0, 0.6f));
    // Both spheres reach from 0.3 to 0.9 from the centre, inside the 1.0 volume, and clear of each
    // other and of the first zombie.
    Walker("Zombie", Vec3(0, 0, -0.6f));
    f.Frames(3);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].at, Vec3(0.0f));
    EXPECT_EQ(f.Count("Mine"), 0);
}

// The roster's own detonation order with real charges: each goes off where it lies, in turn,
// and the blast kills and counts what stands around it.
TEST(C4, TheRosterDetonatesRealChargesInTurnAndTheirBlastsKill) {
    SupportFixture f;
    const TemplateRef blast = f.ExplosionTemplate(3.0f, 3.0f);
    TemplateRef charge;
    f.TemplateRoot("C4", charge)->AddComponent<UnitC4>()->ExplosionPrefab = blast;
    f.units->GameUnits.resize(UnitController::kC4Entry + 1);
    // The reference points into GameUnits, so the resize has to come first; a later one could
    // leave it dangling.
    auto& placed = f.units->GameUnits[UnitController::kC4Entry].Unit_object_list;
    std::vector<ObjectRef> zombies;
    for (int i = 0; i < 3; ++i) {
        const Vec3 at(20.0f * static_cast<float>(i), 0, 0);
        // Explode only places the charge here. With 20 units between charges and a blast radius of
        // 3, each blast reaches just the zombie 1 unit from its own charge.
        placed.push_back(f.Explode(charge, at));
        zombies.push_back(f.Victim("Zombie", at + Vec3(1, 0, 0), Kind::Zombie));
    }
    f.game->GameStarted = true;
    f.units->StartRoutine(f.units->ExplodeAllC4());
    const double t0 = f.scene.time().time;
    // -1 marks a zombie still alive, so the first frame with an empty handle fixes its time.
    // Deaths are due at 0.5, 1.0 and 1.5 s; the tolerance is about two frames of 0.02 s.
    std::vector<double> deaths(3, -1.0);
    while (f.scene.time().time < t0 + 2.0) {
        f.Frame(0.02f);
        for (size_t i = 0; i < 3; ++i)
            if (deaths[i] < 0.0 && !zombies[i]) deaths[i] = f.scene.time().time - t0;
    }
    // A zombie's handle reads empty once the frame of its death has ended.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(deaths[i], 0.5 * static_cast<double>(i + 1), 0.041) << i;
    EXPECT_EQ(f.game->ZombiesKilled, 3);
    EXPECT_EQ(f.Count("C4"), 0);
    EXPECT_TRUE(placed.empty());
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
}  // namespace ls::test
