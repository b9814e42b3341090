#include <gtest/gtest.h>

#include <algorithm>

#include "PopulationFixture.h"
#include "population/HumanCensus.h"
#include "population/UnitZombie.h"

namespace ls::test {
namespace {

// The pick as zombies made it before the census: count the live "Human" objects of the tag list,
// draw one index, walk the list again to it.
GameObject* CountedPick(Scene& scene, Random& random) {
    const NameId human = Names::Intern("Human");
    int32_t count = 0;
    scene.ForEachWithTag(human, [&](GameObject* o) {
        if (!o->destroyed()) ++count;
    });
    if (count == 0) return nullptr;
    int32_t pick = random.Range(0, count);
    GameObject* found = nullptr;
    scene.ForEachWithTag(human, [&](GameObject* o) {
        if (o->destroyed()) return;
        if (pick-- == 0) found = o;
    });
    return found;
}

class HumanCensusTest : public ::testing::Test {
protected:
    PopulationFixture f;
    TemplateRef zombieTemplate;
    TemplateRef blood = f.Marker("Blood");

    HumanCensusTest() {
        GameObject* root = f.TemplateRoot("Zombie", zombieTemplate);
        root->SetTag("Zombie");
        root->AddComponent<NavMeshAgent>();
        auto* z = root->AddComponent<UnitZombie>();
        z->settings.edit().ZombieAttackRadius = 1.0f;
        z->settings.edit().SpawnPrefab = zombieTemplate;
        z->settings.edit().BloodPrefab = blood;
    }

    UnitZombie* Zombie(const Vec3& at) {
        Scene::Construction scope(f.scene);
        return f.scene.Instantiate(zombieTemplate, at, math::Identity())->GetComponent<UnitZombie>();
    }
    GameObject* Tagged(const std::string& tag, const Vec3& at) {
        GameObject* o = f.scene.CreateObject(tag + "Object");
        o->SetTag(tag);
        o->SetPosition(at);
        return o;
    }
};

// Seeded scenes of civilians among other tagged objects, some hidden, some eaten, while the
// population changes between one zombie's search and the next: every search must draw the same
// number and land on the same civilian as counting the list afresh.
TEST(HumanCensus, EverySearchMatchesCountingTheListAfresh) {
    const uint64_t seeds[] = {1, 7, 42, 1234, 99991};
    const char* tagsUsed[] = {"Human", "Human", "Human", "Zombie", "Untagged", "Vehicle"};
    for (const uint64_t seed : seeds) {
        PopulationFixture g;
        Random layout(seed);
        std::vector<ObjectRef> humans;
        for (int i = 0; i < 60; ++i) {
            GameObject* o = g.scene.CreateObject("Thing");
            o->SetTag(tagsUsed[layout.Range(0, 6)]);
            if (layout.Range(0, 10) == 0) o->SetActive(false);
            if (o->CompareTag(Names::Intern("Human"))) humans.push_back(o->ref());
        }
        g.scene.random().Seed(seed);
        HumanCensus& census = HumanCensus::Of(g.scene);
        for (int round = 0; round < 80; ++round) {
            // A change of the kind the fixed step makes between two zombies' searches: a
            // civilian eaten, a new one made, or nothing at all.
            const int change = layout.Range(0, 4);
            if (change == 0 && !humans.empty()) {
                g.scene.Destroy(humans[static_cast<size_t>(layout.Range(0, static_cast<int32_t>(humans.size())))].get());
            } else if (change == 1) {
                GameObject* o = g.scene.CreateObject("Newcomer");
                o->SetTag("Human");
                humans.push_back(o->ref());
            }
            if (round % 20 == 19) g.Frame(0.0f);  // the eaten go; a new frame begins
            Random expected = g.scene.random();
            GameObject* want = CountedPick(g.scene, expected);
            GameObject* got = census.Pick(g.scene, g.scene.random());
            ASSERT_EQ(got, want) << "seed " << seed << ", round " << round;
            ASSERT_EQ(g.scene.random().NextU32(), expected.NextU32()) << "seed " << seed << ", round " << round;
        }
    }
}

TEST_F(HumanCensusTest, ZombiesSearchingInTheStepAfterOthersAteNeverPickTheEaten) {
    // In one step: the first zombie searches (the civilians are counted), eight zombies standing
    // on civilians eat them, then eight more search and must choose among the two survivors.
    std::vector<GameObject*> eaten, spared;
    for (int i = 0; i < 8; ++i) eaten.push_back(Tagged("Human", Vec3(10.0f * static_cast<float>(i), 0, 0)));
    for (int i = 0; i < 2; ++i) spared.push_back(Tagged("Human", Vec3(10.0f * static_cast<float>(i), 0, 50)));
    Zombie(Vec3(0, 0, 100));
    std::vector<UnitZombie*> eaters, searchers;
    for (GameObject* h : eaten) eaters.push_back(Zombie(h->position()));
    for (int i = 0; i < 8; ++i) searchers.push_back(Zombie(Vec3(0, 0, 100)));
    f.Frame(0.0f);
    for (size_t i = 0; i < eaters.size(); ++i) eaters[i]->SetTarget(eaten[i]);
    f.Frame(0.02f);
    for (UnitZombie* z : searchers) {
        GameObject* t = z->GetTarget();
        EXPECT_NE(std::find(spared.begin(), spared.end(), t), spared.end()) << "picked an eaten civilian or none";
    }
}

}  // namespace
}  // namespace ls::test
