// The soldier and vehicle templates as they ship, read by the real loader, with the shipped zombie
// on a square of walkable ground with the real physics and navigation: what each one senses.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "combat/UnitPolice.h"
#include "combat/UnitVehicle.h"
#include "population/PopulationFixture.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/render/MaterialLibrary.h"

namespace ls::test {
namespace {

class CombatData : public ::testing::Test {
protected:
    PopulationFixture f;
    std::unique_ptr<DataLoader> loader;
    TemplateRef zombie, soldier, vehicle;

    CombatData() {
        f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
        MaterialLibrary::Of(f.scene);
        loader = std::make_unique<DataLoader>(f.scene, DataFolder(LS_SOURCE_DATA_DIR));
        loader->LoadLevelList();
        zombie = TemplateRef{loader->LoadTemplate("templates/population/Zombie.json")};
        soldier = TemplateRef{loader->LoadTemplate("templates/combat/Soldier.json")};
        vehicle = TemplateRef{loader->LoadTemplate("templates/combat/Hummer.json")};
        Scene::Construction scope(f.scene);
        GameObject* g = f.Ground(Vec3(0, -0.1f, 0), Vec3(80, 0.2f, 80));
        g->SetLayer(f.scene.LayerByName("Ground"));
        g->AddComponent<WalkableSurface>()->size = Vec3(80, 0.2f, 80);
    }
    GameObject* Put(const TemplateRef& t, const Vec3& at) {
        Scene::Construction scope(f.scene);
        return f.scene.Instantiate(t, at, t.ptr->root()->rotation());
    }
};

TEST_F(CombatData, ZombiesChaseTheVehicleIntoItsWheelsAndSoldiersShootAndRideAsShipped) {
    ASSERT_TRUE(zombie && soldier && vehicle);
    GameObject* car = Put(vehicle, Vec3(0, 0, 0));
    GameObject* chaser = Put(zombie, Vec3(0, 0, 7));     // senses the hull, not yet the run-over zone
    GameObject* bus = Put(vehicle, Vec3(-30, 0, 0));
    GameObject* rider = Put(soldier, Vec3(-29, 0, -2.5));  // beside the other vehicle: climbs in
    GameObject* shooter = Put(soldier, Vec3(25, 0, 0));
    GameObject* standing = Put(zombie, Vec3(25, 0, 14));  // no civilian anywhere: it stands there
    ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    const ObjectRef chaserRef = chaser->ref(), standingRef = standing->ref();
    auto* run = car->GetComponent<UnitVehicle>();
    f.Frames(3);
    EXPECT_EQ(chaser->GetComponent<UnitZombie>()->GetTarget(), car);
    EXPECT_EQ(rider->GetComponent<UnitPolice>()->vehicle.get(), bus);
    EXPECT_FALSE(shooter->GetComponent<UnitPolice>()->in_vehicle);
    f.Frames(60 * 10);
    EXPECT_FALSE(chaserRef.get());
    EXPECT_EQ(run->zombies_hit, 1);
    EXPECT_FALSE(standingRef.get());
    EXPECT_EQ(f.game->ZombiesKilled, 1);  // the shot one; the one run over counts nowhere
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
}  // namespace ls::test
