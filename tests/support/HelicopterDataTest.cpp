// The helicopter as it ships, read by the real loader, on walkable ground with the shipped
// civilians and zombies, the real physics and navigation: its volume really reports them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "population/PopulationFixture.h"
#include "population/UnitHuman.h"
#include "population/UnitTrigger.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/MaterialLibrary.h"
#include "support/UnitHelicopter.h"
#include "support/UnitHelicopterMarker.h"

namespace ls::test {
namespace {

// Joins the population fixture to a loader reading the source data folder, so the tests run on
// real templates instead of ones built by hand.
class HelicopterData : public ::testing::Test {
protected:
    PopulationFixture f;
    std::unique_ptr<DataLoader> loader;

    HelicopterData() {
        f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
        MaterialLibrary::Of(f.scene);
        loader = std::make_unique<DataLoader>(f.scene, DataFolder(LS_SOURCE_DATA_DIR));
        loader->LoadLevelList();
        Scene::Construction scope(f.scene);
        // A single roster entry is enough: the second test lists its helicopter there and later
        // expects the list to be empty.
        f.units->GameUnits.resize(1);
        f.units->GameUnits[0].Unit_name = "Helicopter";
    }
    TemplateRef Load(const std::string& path) { return TemplateRef{loader->LoadTemplate(path)}; }
    GameObject* Put(const TemplateRef& t, const Vec3& at) {
        Scene::Construction scope(f.scene);
        // Keeps the rotation stored in the template's root, where an identity rotation would
        // discard it.
        return f.scene.Instantiate(t, at, t.ptr->root()->rotation());
    }
    // Takes half the side length: 40 gives a slab 80 wide. It is 0.2 thick and centred at -0.1, so
    // its top lies at y = 0. The walkable surface has the same size as the ground, which keeps
    // navigation and physics in agreement.
    void Square(float half) {
        Scene::Construction scope(f.scene);
        GameObject* g = f.Ground(Vec3(0, -0.1f, 0), Vec3(2 * half, 0.2f, 2 * half));
        g->SetLayer(f.scene.LayerByName("Ground"));
        g->AddComponent<WalkableSurface>()->size = Vec3(2 * half, 0.2f, 2 * half);
    }
    // Runs frames of 0.02 s, 50 to the second, and asks done before each one, so it stops as soon
    // as the condition holds. Running out of time is not reported, so callers must check the
    // result afterwards.
    template <class Done>
    void RunUntil(float seconds, Done&& done) {
        for (int i = 0; i < static_cast<int>(seconds * 50.0f) && !done(); ++i) f.Frame(0.02f);
    }
};

TEST_F(HelicopterData, TheTemplatesCarryWhatTheBehaviourNeeds) {
    for (const char* path : {"templates/support/Helicopter.json", "templates/support/HelicopterCargo.json"}) {
        SCOPED_TRACE(path);
        const TemplateRef t = Load(path);
        ASSERT_TRUE(t);
        GameObject* root = t.ptr->root();
        const auto* h = root->GetComponent<UnitHelicopter>();
        ASSERT_NE(h, nullptr);
        EXPECT_NE(root->GetComponent<UnitHelicopterMarker>(), nullptr);
        EXPECT_TRUE(h->audioSource && h->animator && h->SphereRadius && h->LandSign && h->LandSignDanger);
        EXPECT_FALSE(h->audioStart.empty() || h->audioZombies.empty() || h->audioBeginEvacuation.empty());
        EXPECT_TRUE(h->audioAddHuman);
        // The danger sign starts hidden; the next test expects it to replace the normal sign when
        // the helicopter leaves.
        EXPECT_FALSE(h->LandSignDanger->activeSelf());
        ASSERT_NE(h->animator->FindClip("FlyOut"), nullptr);
        // Reported on every step while inside, so a civilian already standing there boards once the zone is set.
        std::vector<UnitTrigger*> relays;
        root->GetComponentsInChildren(relays, true);
        ASSERT_EQ(relays.size(), 1u);
        EXPECT_TRUE(relays[0]->update);
        EXPECT_EQ(relays[0]->gameObject().tag(), "Untagged");
        // The flag and the prefab must agree, both set or both missing, which lets one check serve
        // both templates.
        EXPECT_EQ(h->cargo_heli, static_cast<bool>(h->Cargo_prefab));
    }
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

TEST_F(HelicopterData, CalledCiviliansWalkInAndBoardUntilAZombieComesNear) {
    Square(40.0f);
    // The mesh needs the ground from Square, so this has to follow it, and it comes before the
    // civilians that walk on it.
    ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    const TemplateRef heliT = Load("templates/support/Helicopter.json");
    const TemplateRef civilian = Load("templates/population/Civilian.json");
    const TemplateRef zombie = Load("templates/population/Zombie.json");
    ASSERT_TRUE(heliT && civilian && zombie);

    GameObject* heli = Put(heliT, Vec3(0));
    // Put only creates the object, so it is entered in the roster by hand.
    f.units->GameUnits[0].Unit_object_list.push_back(heli->ref());
    auto* h = heli->GetComponent<UnitHelicopter>();
    ASSERT_NE(h, nullptr);
    // One already standing under it, three down the street, one beyond the call.
    Put(civilian, Vec3(2.0f, 0, 1.0f));
    for (int i = 0; i < 3; ++i) Put(civilian, Vec3(-12.0f, 0, -4.0f + 4.0f * static_cast<float>(i)));
    // Stands 3 units beyond the evacuation distance, so it must not answer the call. That leaves
    // four to board: the one underneath and the three from the street.
    GameObject* beyond = Put(civilian, Vec3(h->HeliEvacDistanse + 3.0f, 0, 0));
    f.game->StartGame();

    // Nobody may board in the first 14.9 s, not even the civilian already underneath, so all five
    // are still listed.
    RunUntil(14.9f, [] { return false; });
    EXPECT_EQ(h->HeliCargoHumans, 0);
    EXPECT_EQ(f.units->Humans.size(), 5u);
    RunUntil(30.0f, [&] { return h->HeliCargoHumans >= 4; });
    EXPECT_EQ(h->HeliCargoHumans, 4);
    EXPECT_TRUE(h->evacuation);
    EXPECT_TRUE(h->SphereRadius->isPlaying());
    EXPECT_EQ(h->SphereRadius->radius, h->HeliEvacDistanse);
    EXPECT_FALSE(beyond->destroyed());
    // Boarding alone saves nobody; the four aboard are counted once the helicopter leaves.
    EXPECT_EQ(f.game->HumanSaved, 0);

    GameObject* z = Put(zombie, Vec3(0, 0, 15.0f));
    f.Frame(0.02f);
    // The target is set by hand after the zombie's first frame, so its approach does not depend on
    // what it would have picked itself.
    z->GetComponent<UnitZombie>()->target = heli->ref();
    RunUntil(20.0f, [&] { return !h->evacuation; });
    EXPECT_EQ(h->heliState, UnitHelicopter::kLeaving);
    EXPECT_TRUE(h->LandSignDanger->activeSelf());
    EXPECT_FALSE(h->LandSign->activeSelf());
    EXPECT_EQ(f.game->HumanSaved, 4);
    EXPECT_EQ(f.game->HumanKilled, 0);

    // It climbs away and is gone 15 s after leaving.
    const GameObject* airframe = heli->Find("Airframe");
    ASSERT_NE(airframe, nullptr);
    // Taken once the helicopter has begun to leave, as the base for the climb: five seconds later
    // the airframe must be over 10 units higher.
    const float hover = airframe->position().y;
    RunUntil(5.0f, [] { return false; });
    EXPECT_EQ(h->animator->currentClip(), "FlyOut");
    EXPECT_GT(airframe->position().y, hover + 10.0f);
    // With the 5 s already run this makes 15.5 s, just past the 15 s after which the helicopter
    // and its roster entry must be gone.
    RunUntil(10.5f, [] { return false; });
    EXPECT_EQ(f.Count("Helicopter"), 0);
    EXPECT_TRUE(f.units->GameUnits[0].Unit_object_list.empty());
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
}  // namespace ls::test
