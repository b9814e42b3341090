// The population's templates as they ship, read by the real loader, and an outbreak on a plain
// square of walkable ground with the real physics and navigation.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "population/AutoDestroy.h"
#include "population/GroupSpawner.h"
#include "population/Spawner.h"
#include "population/UnitHuman.h"
#include "population/UnitTrigger.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/MaterialLibrary.h"

namespace ls::test {
namespace {

class OutbreakData : public ::testing::Test {
protected:
    PopulationFixture f;
    std::unique_ptr<DataLoader> loader;

    OutbreakData() {
        f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
        MaterialLibrary::Of(f.scene);
        loader = std::make_unique<DataLoader>(f.scene, DataFolder(LS_SOURCE_DATA_DIR));
        loader->LoadLevelList();
    }
    TemplateRef Load(const std::string& name) {
        return TemplateRef{loader->LoadTemplate("templates/population/" + name + ".json")};
    }
    // A square of walkable ground, `half` units from the centre to each side, top at y = 0.
    void Square(float half) {
        Scene::Construction scope(f.scene);
        GameObject* g = f.Ground(Vec3(0, -0.1f, 0), Vec3(2 * half, 0.2f, 2 * half));
        g->SetLayer(f.scene.LayerByName("Ground"));
        g->AddComponent<WalkableSurface>()->size = Vec3(2 * half, 0.2f, 2 * half);
    }
    GameObject* Put(const TemplateRef& t, const Vec3& at) {
        Scene::Construction scope(f.scene);
        return f.scene.Instantiate(t, at, math::Identity());
    }
};

TEST_F(OutbreakData, TemplatesCarryWhatTheirBehavioursNeed) {
    const TemplateRef zombie = Load("Zombie"), civilian = Load("Civilian"), spawner = Load("ZombieSpawner"),
                      blood = Load("BloodMark"), group = Load("CivilianGroup");
    ASSERT_TRUE(zombie && civilian && spawner && blood && group);
    const int sensing = f.scene.LayerByName("Ignore Raycast");

    for (const TemplateRef& t : {zombie, civilian}) {
        GameObject* root = t.ptr->root();
        SCOPED_TRACE(root->name());
        EXPECT_NE(root->GetComponent<NavMeshAgent>(), nullptr);
        EXPECT_NE(root->GetComponent<Collider>(), nullptr);
        // Each unit senses through a trigger on a child, on a layer that rays from the pointer skip.
        std::vector<UnitTrigger*> relays;
        root->GetComponentsInChildren(relays, true);
        ASSERT_EQ(relays.size(), 1u);
        GameObject& sense = relays[0]->gameObject();
        EXPECT_NE(&sense, root);
        EXPECT_EQ(sense.layer(), sensing);
        EXPECT_EQ(sense.tag(), "Untagged");
        ASSERT_NE(sense.GetComponent<Collider>(), nullptr);
        EXPECT_TRUE(sense.GetComponent<Collider>()->isTrigger);
    }
    const auto* z = zombie.ptr->root()->GetComponent<UnitZombie>();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zombie.ptr->root()->tag(), "Zombie");
    EXPECT_EQ(z->settings->SpawnPrefab, zombie);
    EXPECT_EQ(z->settings->BloodPrefab, blood);
    EXPECT_FALSE(z->settings->_audio_eat_human.empty());
    for (const auto& clip : z->settings->_audio_eat_human) EXPECT_TRUE(clip);
    EXPECT_FALSE(z->settings->mat_random_a.empty());
    EXPECT_FALSE(z->settings->mat_random_b.empty());
    EXPECT_TRUE(z->meshRenderer && z->animator);
    EXPECT_GT(z->settings->ZombieAttackRadius, 0.0f);

    const auto* h = civilian.ptr->root()->GetComponent<UnitHuman>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(civilian.ptr->root()->tag(), "Human");
    EXPECT_TRUE(h->meshRenderer && h->animator && h->rotateTransform);
    EXPECT_FALSE(h->settings->mat_random_a.empty());
    EXPECT_FALSE(h->settings->mat_random_b.empty());
    // A zombie that entered while another was being fled is only known again if the volume keeps
    // reporting it: with entries alone, a civilian whose zombie was shot stood still beside the next.
    std::vector<UnitTrigger*> relays;
    civilian.ptr->root()->GetComponentsInChildren(relays, true);
    EXPECT_TRUE(relays[0]->update);

    const auto* s = spawner.ptr->root()->GetComponent<Spawner>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->OnlyIfGameStarted);
    EXPECT_EQ(s->SpawnerPrefab, zombie);
    EXPECT_GE(s->SpawnerMax, 0);
    EXPECT_GT(s->SpawnerTime, 0.0f);

    const auto* life = blood.ptr->root()->GetComponent<AutoDestroy>();
    ASSERT_NE(life, nullptr);
    EXPECT_GT(life->DestroyTime, 0.0f);
    const auto* g = group.ptr->root()->GetComponent<GroupSpawner>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->SpawnPrefab, civilian);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

// Twenty thousand figures carry one copy of their template's lists (clothes to draw from, bites to
// play), not one each; a list set on one figure is that figure's alone.
TEST_F(OutbreakData, CopiesShareTheirTemplatesLists) {
    const TemplateRef zombie = Load("Zombie"), civilian = Load("Civilian");
    ASSERT_TRUE(zombie && civilian);
    Square(10.0f);
    const auto* tz = zombie.ptr->root()->GetComponent<UnitZombie>();
    const auto* th = civilian.ptr->root()->GetComponent<UnitHuman>();
    auto* z1 = Put(zombie, Vec3(2, 0, 0))->GetComponent<UnitZombie>();
    auto* z2 = Put(zombie, Vec3(-2, 0, 0))->GetComponent<UnitZombie>();
    auto* h = Put(civilian, Vec3(0, 0, 3))->GetComponent<UnitHuman>();
    for (const UnitZombie* z : {z1, z2}) EXPECT_TRUE(z->settings.SharesWith(tz->settings));
    EXPECT_TRUE(h->settings.SharesWith(th->settings));

    z2->settings.edit().mat_random_a = {tz->settings->mat_random_a[0]};
    EXPECT_FALSE(z2->settings.SharesWith(z1->settings));
    EXPECT_TRUE(z1->settings.SharesWith(tz->settings));
    EXPECT_EQ(z2->settings->mat_random_a.size(), 1u);
    EXPECT_EQ(z1->settings->mat_random_a.size(), tz->settings->mat_random_a.size());
    // The rest of the copy's settings came along with it.
    EXPECT_EQ(z2->settings->SpawnPrefab, tz->settings->SpawnPrefab);
    EXPECT_EQ(z2->settings->_audio_eat_human.size(), tz->settings->_audio_eat_human.size());
    EXPECT_EQ(f.errors, std::vector<std::string>{});
}

TEST_F(OutbreakData, CiviliansFallAndZombiesRiseWithoutAnyCounterMoving) {
    Square(30.0f);
    ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    const TemplateRef civilian = Load("Civilian"), zombie = Load("Zombie");
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 0.314f;
        Put(civilian, Vec3(12.0f * std::cos(a), 0, 12.0f * std::sin(a)));
    }
    Put(zombie, Vec3(0));
    f.game->EndGameWhenNoCivilians = true;
    f.game->StartGame();
    f.Frame();
    ASSERT_EQ(f.units->Humans.size(), 20u);
    ASSERT_EQ(f.units->Zombies.size(), 1u);

    // A civilian within sight of the zombie runs from it.
    bool fled = false;
    for (int i = 0; i < 60 * 3 && !fled; ++i) {
        f.Frame();
        for (UnitHuman* h : f.scene.FindAll<UnitHuman>()) fled = fled || h->target;
    }
    EXPECT_TRUE(fled);

    for (int i = 0; i < 60 * 120 && !f.game->GameOver; ++i) f.Frame();
    const size_t humans = f.scene.FindAll<UnitHuman>().size();
    const size_t zombies = f.scene.FindAll<UnitZombie>().size();
    EXPECT_LT(humans, 20u);
    EXPECT_EQ(humans + zombies, 21u);  // every civilian lost became exactly one zombie
    EXPECT_EQ(f.units->Zombies.size(), zombies);
    EXPECT_EQ(f.game->HumanKilled, 0);
    EXPECT_EQ(f.game->ZombiesKilled, 0);
    if (humans == 0) {
        EXPECT_TRUE(f.game->GameOver);
    }
    // Nobody left the ground: the agents kept to the square.
    for (UnitZombie* z : f.scene.FindAll<UnitZombie>()) {
        EXPECT_LE(std::fabs(z->gameObject().position().x), 30.5f);
        EXPECT_LE(std::fabs(z->gameObject().position().z), 30.5f);
    }
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(OutbreakData, ChasersAndRunnersKeepTheirGoalsCloseToWhereTheyShouldBe) {
    Square(40.0f);
    ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    const TemplateRef zombie = Load("Zombie");
    GameObject* runner = nullptr;
    {
        Scene::Construction scope(f.scene);
        runner = f.scene.CreateObject("Runner");
        runner->SetTag("Human");
        runner->SetPosition(Vec3(-30, 0, 0));
    }
    auto* z = Put(zombie, Vec3(-35, 0, 0))->GetComponent<UnitZombie>();
    f.Frame();
    z->SetTarget(runner);
    // The target runs off faster than any zombie; the goal is asked again often enough to stay
    // within a tenth of the distance (and the mesh's rounding) of where it really is.
    for (int i = 0; i < 200; ++i) {
        runner->SetPosition(runner->position() + Vec3(0.3f, 0, 0.05f));
        f.Frame(0.02f);
        ASSERT_EQ(z->GetTarget(), runner);
        const float behind = glm::distance(z->agent->destination(), runner->position());
        const float away = glm::distance(z->gameObject().position(), runner->position());
        ASSERT_LE(behind, 0.1f * away + 0.5f) << "frame " << i;
    }

    // A civilian on the run: its goal stays five times the zombie's offset beyond it.
    const TemplateRef civilian = Load("Civilian");
    auto* h = Put(civilian, Vec3(0, 0, -10))->GetComponent<UnitHuman>();
    GameObject* chaser = nullptr;
    {
        Scene::Construction scope(f.scene);
        chaser = f.scene.CreateObject("Chaser");
        chaser->SetTag("Zombie");
        chaser->SetPosition(Vec3(0, 0, -14));
    }
    f.Frame();
    h->SeeNewObject(chaser);
    for (int i = 0; i < 100; ++i) {
        chaser->SetPosition(chaser->position() + Vec3(0.06f, 0, 0.02f));
        f.Frame(0.02f);
        const Vec3 p = h->gameObject().position();
        if (!h->target) break;  // outran it
        const Vec3 wanted = p + 5.0f * (p - chaser->position());
        ASSERT_LE(glm::distance(h->agent->destination(), wanted), 0.1f * glm::distance(p, wanted) + 0.6f) << "frame " << i;
    }
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
}  // namespace ls::test
