#pragma once
// Snipers, hazard squad members and their targets from the templates as they ship, read by the
// real loader, on a plain square of walkable ground with the real physics and navigation.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "combat/UnitHazard.h"
#include "combat/UnitSniper.h"
#include "population/PopulationFixture.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/render/MaterialLibrary.h"

namespace ls::test {

class MarksmenFixture {
public:
    PopulationFixture f;
    std::unique_ptr<DataLoader> loader;
    TemplateRef sniper, hazard, zombie, civilian, lookAt;

    MarksmenFixture() {
        f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
        MaterialLibrary::Of(f.scene);
        loader = std::make_unique<DataLoader>(f.scene, DataFolder(LS_SOURCE_DATA_DIR));
        loader->LoadLevelList();
        sniper = Load("combat/Sniper");
        hazard = Load("combat/HazardMember");
        zombie = Load("population/Zombie");
        civilian = Load("population/Civilian");
        lookAt = Load("combat/SniperLookAt");
        // The shots are heard on the match's shared source.
        f.game->audioSource = f.game->gameObject().AddComponent<AudioSource>();
    }

    TemplateRef Load(const std::string& name) { return TemplateRef{loader->LoadTemplate("templates/" + name + ".json")}; }

    // A square of walkable ground, `half` units from the centre to each side, top at y = 0.
    void Square(float half) {
        {
            Scene::Construction scope(f.scene);
            GameObject* g = f.Ground(Vec3(0, -0.1f, 0), Vec3(2 * half, 0.2f, 2 * half));
            g->SetLayer(f.scene.LayerByName("Ground"));
            g->AddComponent<WalkableSurface>()->size = Vec3(2 * half, 0.2f, 2 * half);
        }
        ASSERT_TRUE(NavigationSystem::Of(f.scene).BuildNavMesh());
    }

    GameObject* Put(const TemplateRef& t, const Vec3& at, float yaw = 0.0f) {
        Scene::Construction scope(f.scene);
        return f.scene.Instantiate(t, at, math::Euler(0.0f, yaw, 0.0f));
    }
    UnitSniper* Sniper(const Vec3& at, float yaw = 0.0f) { return Put(sniper, at, yaw)->GetComponent<UnitSniper>(); }
    UnitHazard* Hazard(const Vec3& at) { return Put(hazard, at)->GetComponent<UnitHazard>(); }

    // A zombie or civilian nobody has to worry about: standing, sensing nothing (its senses and
    // behaviour kept off), but answering "DestroyObject" as the real one does.
    GameObject* Still(const TemplateRef& t, const Vec3& at) {
        GameObject* o = Put(t, at);
        for (GameObject* c : o->children())
            if (c->name() == "Sense") c->SetActive(false);
        if (auto* ag = o->GetComponent<NavMeshAgent>()) ag->SetStopped(true);
        return o;
    }
};

}  // namespace ls::test
