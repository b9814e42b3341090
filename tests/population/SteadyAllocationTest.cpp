// The figures' per-step work on the shipped templates allocates nothing once the crowd stands:
// every heap allocation of this test program is counted while their hooks run.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "population/UnitHuman.h"
#include "population/UnitTrigger.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/MaterialLibrary.h"
#include "common/CountingNew.h"

namespace ls::test {
namespace {

TEST(SteadyAllocation, TheFiguresStepsSensesAndSearchesAllocateNothing) {
    PopulationFixture f;
    f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
    MaterialLibrary::Of(f.scene);
    DataLoader loader(f.scene, DataFolder(LS_SOURCE_DATA_DIR));
    loader.LoadLevelList();
    {
        Scene::Construction scope(f.scene);
        GameObject* g = f.Ground(Vec3(0, -0.1f, 0), Vec3(80, 0.2f, 80));
        g->SetLayer(f.scene.LayerByName("Ground"));
        g->AddComponent<WalkableSurface>()->size = Vec3(80, 0.2f, 80);
    }
    ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    const TemplateRef civilian{loader.LoadTemplate("templates/population/Civilian.json")};
    const TemplateRef zombie{loader.LoadTemplate("templates/population/Zombie.json")};
    ASSERT_TRUE(civilian && zombie);
    // Two crowds that see each other's members but are far from the other crowd.
    for (int i = 0; i < 12; ++i) {
        const float x = static_cast<float>(i % 4) * 1.5f, z = static_cast<float>(i / 4) * 1.5f;
        Scene::Construction scope(f.scene);
        f.scene.Instantiate(civilian, Vec3(-25 + x, 0, z), math::Identity());
        f.scene.Instantiate(zombie, Vec3(25 + x, 0, z), math::Identity());
    }
    f.Frames(30);
    const std::vector<UnitZombie*> zombies = f.scene.FindAll<UnitZombie>();
    const std::vector<UnitHuman*> humans = f.scene.FindAll<UnitHuman>();
    std::vector<UnitTrigger*> senses = f.scene.FindAll<UnitTrigger>();
    ASSERT_EQ(zombies.size(), 12u);
    ASSERT_EQ(humans.size(), 12u);
    ASSERT_EQ(senses.size(), 24u);
    for (UnitZombie* z : zombies) ASSERT_NE(z->GetTarget(), nullptr);
    std::vector<Collider*> bodies;
    for (UnitHuman* h : humans) bodies.push_back(h->GetComponent<Collider>());
    for (UnitZombie* z : zombies) bodies.push_back(z->GetComponent<Collider>());

    // Each hook runs once before counting, so that lasting storage it grows is grown.
    for (int pass = 0; pass < 2; ++pass) {
        const uint64_t before = ls::test::HeapAllocations();
        for (UnitZombie* z : zombies) {
            z->FixedUpdate();
            z->FindTarget();
            z->Update();
        }
        for (UnitHuman* h : humans) h->Update();
        for (UnitTrigger* s : senses)
            for (Collider* b : bodies) s->OnTriggerStay(*b);
        if (pass == 1) {
            EXPECT_EQ(ls::test::HeapAllocations() - before, 0u);
        }
    }
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
}  // namespace ls::test
