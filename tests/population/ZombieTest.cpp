#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/physics/Collision.h"

namespace ls::test {
namespace {

// Zombies and civilians built by hand: an agent, an animator and a body on the root.
class ZombieTest : public ::testing::Test {
protected:
    PopulationFixture f;
    TemplateRef zombieTemplate;
    TemplateRef blood = f.Marker("Blood");
    static constexpr float kRadius = 1.5f;

    ZombieTest() {
        GameObject* root = f.TemplateRoot("Zombie", zombieTemplate);
        root->SetTag("Zombie");
        root->AddComponent<NavMeshAgent>();
        auto* anim = root->AddComponent<Animator>();
        auto* body = root->AddComponent<MeshRenderer>();
        auto* z = root->AddComponent<UnitZombie>();
        z->settings.edit().ZombieAttackRadius = kRadius;
        z->settings.edit().SpawnPrefab = zombieTemplate;
        z->settings.edit().BloodPrefab = blood;
        z->animator = anim;
        z->meshRenderer = body;
        z->settings.edit().mat_random_a = {AssetRef<Material>{&skinA, "A"}, AssetRef<Material>{&skinB, "B"}};
        z->settings.edit().mat_random_b = {AssetRef<Material>{&clothes, "C"}};
    }

    Material skinA, skinB, clothes;

    UnitZombie* Zombie(const Vec3& at) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.Instantiate(zombieTemplate, at, math::Identity());
        return o->GetComponent<UnitZombie>();
    }
    GameObject* Tagged(const std::string& tag, const Vec3& at) {
        GameObject* o = f.scene.CreateObject(tag + "Object");
        o->SetTag(tag);
        o->SetPosition(at);
        return o;
    }
    // A civilian that enters the live list itself.
    GameObject* Civilian(const Vec3& at, const std::string& tag = "Human") {
        Scene::Construction scope(f.scene);
        GameObject* o = Tagged(tag, at);
        o->AddComponent<NavMeshAgent>();
        auto* h = o->AddComponent<UnitHuman>();
        h->settings.edit().mat_random_a = {AssetRef<Material>{&clothes, "C"}};
        h->settings.edit().mat_random_b = {AssetRef<Material>{&clothes, "C"}};
        h->meshRenderer = o->AddComponent<MeshRenderer>();
        h->settings.edit().PanicZombieDistanse = 3.0f;
        return o;
    }
    // One frame of exactly one physics step.
    void Step() { f.Frame(0.02f); }
};

TEST_F(ZombieTest, EntersTheLiveListWithItsLookAndSpeedAndLeavesOnDestroyObject) {
    UnitZombie* z = Zombie(Vec3(0));
    f.Frame();
    ASSERT_EQ(f.units->Zombies.size(), 1u);
    EXPECT_EQ(f.units->Zombies[0], &z->gameObject());
    const float speed = z->GetComponent<NavMeshAgent>()->speed();
    EXPECT_GE(speed, 1.4f);
    EXPECT_LE(speed, 2.3f);
    EXPECT_EQ(z->agent.get(), z->GetComponent<NavMeshAgent>());
    const auto& mats = z->meshRenderer->materials;
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_TRUE(mats[0].get() == &skinA || mats[0].get() == &skinB);
    EXPECT_EQ(mats[1].get(), &clothes);

    f.scene.SendMessage(&z->gameObject(), "DestroyObject");
    EXPECT_TRUE(f.units->Zombies.empty());  // in the same call, before the end of the frame
    const ObjectRef ref = z->gameObject().ref();
    f.Frame();
    EXPECT_FALSE(ref.get());
    EXPECT_EQ(f.game->ZombiesKilled, 0);
    EXPECT_EQ(f.Count("Blood"), 0);
}

TEST_F(ZombieTest, SensedObjectsReplaceTheTargetOnlyWhenStrictlyCloser) {
    struct Case {
        const char* tag;
        float distance;  // of the sensed object; the current target is 4 away
        bool replaces;
    };
    const Case cases[] = {
        {"Human", 4.0f, false},   // a tie keeps the target
        {"Human", 3.99f, true},
        {"Human", 6.0f, false},
        {"Vehicle", 2.0f, true},
        {"Zombie", 1.0f, false},  // other zombies are never targets
        {"human", 1.0f, false},
        {"Untagged", 1.0f, false},
    };
    for (const Case& c : cases) {
        UnitZombie* z = Zombie(Vec3(0));
        GameObject* current = Tagged("Human", Vec3(0, 0, 4));
        z->SeeNewObject(current);
        ASSERT_EQ(z->GetTarget(), current);
        GameObject* seen = Tagged(c.tag, Vec3(-c.distance, 0, 0));
        z->SeeNewObject(seen);
        EXPECT_EQ(z->GetTarget(), c.replaces ? seen : current) << c.tag << " at " << c.distance;
        z->SeeNewObject(seen);  // reported again while it stays: nothing changes
        EXPECT_EQ(z->GetTarget(), c.replaces ? seen : current) << c.tag << " at " << c.distance;
    }
    // Without a target, any human or vehicle is taken, however far.
    UnitZombie* z = Zombie(Vec3(0));
    GameObject* far = Tagged("Vehicle", Vec3(500, 0, 0));
    z->SeeNewObject(far);
    EXPECT_EQ(z->GetTarget(), far);
}

TEST_F(ZombieTest, WithoutHumansItKeepsSearchingAndTakesTheFirstThatAppears) {
    UnitZombie* z = Zombie(Vec3(0));
    Tagged("Vehicle", Vec3(3, 0, 0));  // vehicles are found by sensing only, never by search
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(z->GetTarget(), nullptr);
    GameObject* h = Tagged("Human", Vec3(40, 0, 0));
    Step();
    EXPECT_EQ(z->GetTarget(), h);
    Step();
    EXPECT_EQ(z->agent->destination(), Vec3(40, 0, 0));
}

TEST_F(ZombieTest, SearchPicksAnyHumanOfTheMapUniformly) {
    std::vector<GameObject*> humans;
    for (int i = 0; i < 3; ++i) humans.push_back(Tagged("Human", Vec3(10.0f * static_cast<float>(i + 1), 0, 0)));
    std::vector<int> picked(3, 0);
    for (int i = 0; i < 300; ++i) {
        UnitZombie* z = Zombie(Vec3(0));
        f.Frame();
        z->FindTarget();
        for (int k = 0; k < 3; ++k)
            if (z->GetTarget() == humans[static_cast<size_t>(k)]) ++picked[static_cast<size_t>(k)];
        f.scene.Destroy(&z->gameObject());
    }
    for (int k = 0; k < 3; ++k) EXPECT_GT(picked[static_cast<size_t>(k)], 60) << "human " << k;
}

TEST_F(ZombieTest, InfectionAtExactlyTheRadiusCountsNowhereAndLeavesAStaleEntry) {
    GameObject* victim = Civilian(Vec3(kRadius, 0, 0));
    GameObject* spared = Civilian(Vec3(0, 0, -(kRadius + 0.01f)));
    UnitZombie* z = Zombie(Vec3(0));
    UnitZombie* other = Zombie(Vec3(0));
    f.Frame(0.0f);  // starts everyone without a physics step
    ASSERT_EQ(f.units->Humans.size(), 2u);
    z->SetTarget(victim);
    other->SetTarget(spared);  // just beyond the radius
    const ObjectRef victimRef = victim->ref(), sparedRef = spared->ref();
    Step();
    EXPECT_FALSE(victimRef.get());
    EXPECT_TRUE(sparedRef.get());
    // One new zombie and one blood mark, both where the civilian stood.
    EXPECT_EQ(f.Count("Blood"), 1);
    int zombies = 0;
    for (GameObject* o : f.scene.AllObjects()) {
        if (&o->scene() != &f.scene || o->name() != "Zombie") continue;
        ++zombies;
    }
    EXPECT_EQ(zombies, 3);
    EXPECT_EQ(f.scene.FindByName("Blood")->position(), Vec3(kRadius, 0, 0));
    // The civilian never ran its own removal: its entry went stale and the next purge drops it.
    EXPECT_EQ(f.units->Humans.size(), 2u);
    f.Frame(0.0f);
    EXPECT_EQ(f.units->Humans.size(), 1u);
    EXPECT_EQ(f.units->Zombies.size(), 3u);  // the newcomer entered itself
    EXPECT_EQ(f.game->HumanKilled, 0);
    EXPECT_EQ(f.game->ZombiesKilled, 0);
    EXPECT_EQ(f.game->HumanSaved, 0);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(ZombieTest, TheNewZombieAppearsWhereTheVictimStoodAndHuntsOnItsOwn) {
    GameObject* victim = Civilian(Vec3(1, 0, 0));
    GameObject* next = Civilian(Vec3(30, 0, 0));
    UnitZombie* z = Zombie(Vec3(0));
    f.Frame(0.0f);
    z->SetTarget(victim);
    Step();
    UnitZombie* born = nullptr;
    for (UnitZombie* c : f.scene.FindAll<UnitZombie>())
        if (c != z) born = c;
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(born->gameObject().position(), Vec3(1, 0, 0));
    EXPECT_EQ(born->GetTarget(), nullptr);
    Step();
    // The only human left; and the old zombie goes back to searching too.
    EXPECT_EQ(born->GetTarget(), next);
    EXPECT_EQ(z->GetTarget(), next);
}

TEST_F(ZombieTest, TwoZombiesOnOneCivilianInOneStepMakeOneZombie) {
    GameObject* victim = Civilian(Vec3(0.5f, 0, 0));
    UnitZombie* a = Zombie(Vec3(0));
    UnitZombie* b = Zombie(Vec3(1, 0, 0));
    f.Frame(0.0f);
    a->SetTarget(victim);
    b->SetTarget(victim);
    Step();
    EXPECT_EQ(f.Count("Blood"), 1);
    EXPECT_EQ(f.scene.FindAll<UnitZombie>().size(), 3u);
}

TEST_F(ZombieTest, AVehicleIsFollowedButNeverTurned) {
    GameObject* car = Tagged("Vehicle", Vec3(0.5f, 0, 0));
    UnitZombie* z = Zombie(Vec3(0));
    f.Frame(0.0f);
    z->SeeNewObject(car);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(z->GetTarget(), car);
    EXPECT_FALSE(car->destroyed());
    EXPECT_EQ(f.Count("Blood"), 0);
    EXPECT_EQ(f.scene.FindAll<UnitZombie>().size(), 1u);
}

TEST_F(ZombieTest, ContactWithLowerCaseHumanTurnsAtTheTargetAndSendsDestroyObject) {
    GameObject* touched = Civilian(Vec3(0.3f, 0, 0), "human");
    GameObject* target = Tagged("Vehicle", Vec3(20, 0, 5));
    UnitZombie* z = Zombie(Vec3(0));
    f.Frame(0.0f);
    ASSERT_EQ(f.units->Humans.size(), 1u);
    z->SetTarget(target);
    Collision c;
    c.gameObject = touched;
    z->OnCollisionEnter(c);
    // The touched object ran its own removal; the new zombie and blood stand at the target.
    EXPECT_TRUE(f.units->Humans.empty());
    EXPECT_TRUE(touched->destroyed());
    EXPECT_EQ(f.scene.FindByName("Blood")->position(), Vec3(20, 0, 5));
    EXPECT_FALSE(target->destroyed());

    // "Human" in the proper case is not this rule's business.
    GameObject* civilian = Civilian(Vec3(0.3f, 0, 0));
    c.gameObject = civilian;
    z->OnCollisionEnter(c);
    EXPECT_FALSE(civilian->destroyed());
    EXPECT_EQ(f.Count("Blood"), 1);
}

// The scene may step a run of zombies in one call: it must come to exactly what stepping each
// active, enabled, live one in turn does (targets drawn, civilians eaten, zombies made), with
// enough zombies that the reads started ahead reach past the end of the run.
TEST(ZombieRun, StepsExactlyAsEachOneInTurn) {
    struct World : ZombieTest {
        void TestBody() override {}
        std::vector<Behaviour*> run;
        World() {
            for (int i = 0; i < 30; ++i) {
                run.push_back(Zombie(Vec3(static_cast<float>(i), 0, 0)));
                if (i % 3 == 0) Civilian(Vec3(static_cast<float>(i) + 0.5f, 0, 0));
            }
            Civilian(Vec3(100, 0, 0));
            f.Frame();
            run[4]->SetEnabled(false);
            run[7]->gameObject().SetActive(false);
            f.scene.Destroy(&run[9]->gameObject());
        }
        size_t objects() const { return f.scene.objectCount(); }
        std::string State() {
            std::string out = std::to_string(f.scene.objectCount()) + " " + std::to_string(f.scene.random().Range(0, 1000000)) + ":";
            for (Behaviour* b : run) {
                const GameObject* t = static_cast<UnitZombie*>(b)->GetTarget();
                out += " " + (t ? std::to_string(t->id()) : std::string("-"));
            }
            return out;
        }
    };
    World single, batch;
    for (int step = 0; step < 3; ++step) {
        for (Behaviour* b : single.run)
            if (b->isActiveAndEnabled() && !b->destroyed()) static_cast<UnitZombie*>(b)->FixedUpdate();
        EXPECT_EQ(UnitZombie::FixedUpdateRun(batch.run.data(), batch.run.size()), batch.run.size());
        EXPECT_EQ(single.State(), batch.State()) << "step " << step;
    }
    EXPECT_GT(single.objects(), 50u);  // civilians were eaten on the way
}

}  // namespace
}  // namespace ls::test
