#pragma once
// Soldiers, vehicles and zombies built by hand on the bare population level, with the shared
// sound source playing into a real mixer so that every sound started can be counted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/UnitPolice.h"
#include "combat/UnitVehicle.h"
#include "population/PopulationFixture.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"

namespace ls::test {

class SoldierVehicleFixture : public ::testing::Test {
protected:
    PopulationFixture f;
    AudioSystem* audio = nullptr;
    // Long enough to still be playing when counted, silent so nothing is mixed.
    AudioClip shot{"shot", std::vector<float>(44100, 0.0f), false};
    AudioClip thump{"thump", std::vector<float>(44100, 0.0f), false};
    AudioClip door{"door", std::vector<float>(44100, 0.0f), false};
    Material skin;
    TemplateRef blood = f.Marker("Blood");
    TemplateRef wreck = f.Marker("Wreck");
    TemplateRef zombieTemplate;

    SoldierVehicleFixture() {
        audio = f.scene.AddSystem(std::make_unique<AudioSystem>(f.scene));
        GameObject* controller = f.scene.FindByName("GameController");
        f.game->audioSource = controller->AddComponent<AudioSource>();
        GameObject* z = f.TemplateRoot("Zombie", zombieTemplate);
        z->SetTag("Zombie");
        z->AddComponent<NavMeshAgent>();
        auto* zombie = z->AddComponent<UnitZombie>();
        zombie->settings.edit().SpawnPrefab = zombieTemplate;
        zombie->settings.edit().BloodPrefab = blood;
        zombie->meshRenderer = z->AddComponent<MeshRenderer>();
        zombie->settings.edit().mat_random_a = {AssetRef<Material>{&skin, "skin"}};
        zombie->settings.edit().mat_random_b = {AssetRef<Material>{&skin, "skin"}};
    }

    int Sounds() const { return audio->mixer().activeVoices(); }

    // A soldier as the template builds it: agent on the root, the upper body that aims on a
    // child at the feet, and the animator on the body that riding hides.
    UnitPolice* Soldier(const Vec3& at, int32_t accuracy = 100, float shootSpeed = 0.5f) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Soldier");
        o->SetTag("human");
        o->SetPosition(at);
        o->AddComponent<NavMeshAgent>();
        GameObject* upper = f.scene.CreateObject("Upper", o);
        GameObject* body = f.scene.CreateObject("Body", o);
        auto* p = o->AddComponent<UnitPolice>();
        p->rotateTransform = upper;
        p->animator = body->AddComponent<Animator>();
        p->BloodPrefab = blood;
        p->_audio_shoot = {AssetRef<AudioClip>{&shot, "shot"}};
        p->accuracy = accuracy;
        p->shoot_speed = shootSpeed;
        return p;
    }

    UnitVehicle* Vehicle(const Vec3& at, int32_t maxHits = 5) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Vehicle");
        o->SetTag("Vehicle");
        o->SetPosition(at);
        o->AddComponent<NavMeshAgent>();
        o->AddComponent<Animator>();
        auto* v = o->AddComponent<UnitVehicle>();
        v->max_zombies_hit = maxHits;
        v->BloodPrefab = blood;
        v->deadReplacement = wreck;
        v->soundOverride = {AssetRef<AudioClip>{&thump, "thump"}};
        v->soundGetIn = {AssetRef<AudioClip>{&door, "door"}};
        v->soundGetOut = {AssetRef<AudioClip>{&door, "door"}};
        return v;
    }

    GameObject* Zombie(const Vec3& at) {
        Scene::Construction scope(f.scene);
        return f.scene.Instantiate(zombieTemplate, at, math::Identity());
    }

    // Runs every creation step without moving the clock.
    void Begin() { f.Frame(0.0f); }
};

}  // namespace ls::test
