#pragma once
// A bare level for the explosives and air support: a match controller and unit controller on one
// object, ground to stand on, explosion templates built by hand, stand-in victims whose unit
// behaviours stay switched off (so only what the blast does to them shows) and the error log.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "population/UnitHuman.h"
#include "population/UnitZombie.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/Scene.h"
#include "support/Explosion.h"

namespace ls::test {

// Answers "DestroyObject" by counting, nothing else.
class DeathCounter : public Behaviour {
public:
    int calls = 0;
    void DestroyObject() { ++calls; }
};

// Notes the time and place of every copy of its template that is created.
class LandingLog : public Behaviour {
public:
    struct Landing {
        double time;
        Vec3 at;
    };
    std::vector<Landing>* log = nullptr;
    void Awake() override {
        if (log) log->push_back({scene().time().time, gameObject().position()});
    }
};

class SupportFixture {
public:
    Scene scene{Scene::Kind::Live};
    std::vector<std::unique_ptr<Template>> owned;
    std::vector<std::string> errors;
    GameController* game = nullptr;
    UnitController* units = nullptr;
    AudioClip boom{"boom", std::vector<float>(64, 0.0f), false};

    SupportFixture() {
        scene.random().Seed(7);
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        Scene::Construction scope(scene);
        GameObject* root = scene.CreateObject("GameController");
        game = root->AddComponent<GameController>();
        units = root->AddComponent<UnitController>();
    }

    GameObject* TemplateRoot(const std::string& name, TemplateRef& ref) {
        GameObject* root = scene.templates().CreateObject(name);
        owned.push_back(std::make_unique<Template>("templates/support/" + name + ".json"));
        owned.back()->SetRoot(root->ref());
        ref = TemplateRef{owned.back().get()};
        return root;
    }

    // An explosion as the level data makes it: sound source, mark child, radius bounds.
    TemplateRef ExplosionTemplate(float radiusMin, float radiusMax) {
        TemplateRef ref;
        GameObject* root = TemplateRoot("Explosion", ref);
        root->AddComponent<AudioSource>();
        GameObject* mark = scene.templates().CreateObject("Scorch", root);
        auto* e = root->AddComponent<Explosion>();
        e->ExplosionSound = {AssetRef<AudioClip>{&boom, "boom"}};
        e->KillRadiusMin = radiusMin;
        e->KillRadiusMax = radiusMax;
        e->_Sprite = mark;
        return ref;
    }

    // A template that only records where and when its copies appear.
    TemplateRef LandingTemplate(std::vector<LandingLog::Landing>& log) {
        TemplateRef ref;
        TemplateRoot("Landing", ref)->AddComponent<LandingLog>()->log = &log;
        return ref;
    }

    GameObject* Explode(const TemplateRef& explosion, const Vec3& at) {
        return scene.Instantiate(explosion, at, math::Identity());
    }

    // A static box whose centre and size are given.
    GameObject* Ground(const Vec3& centre, const Vec3& size, const std::string& tag = "Untagged") {
        Scene::Construction scope(scene);
        GameObject* g = scene.CreateObject("Ground");
        g->SetTag(tag);
        g->SetPosition(centre);
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }

    // Something that may be killed: a small ball with a tag, a death counter and, optionally, a
    // zombie's or civilian's behaviour switched off.
    enum class Kind { None, Zombie, Human };
    GameObject* Victim(const std::string& tag, const Vec3& at, Kind kind = Kind::None, GameObject* parent = nullptr) {
        Scene::Construction scope(scene);
        GameObject* o = scene.CreateObject(tag + "Victim", parent);
        o->SetTag(tag);
        o->SetPosition(at);
        o->AddComponent<SphereCollider>()->radius = 0.1f;
        o->AddComponent<DeathCounter>();
        if (kind == Kind::Zombie) o->AddComponent<UnitZombie>()->SetEnabled(false);
        if (kind == Kind::Human) o->AddComponent<UnitHuman>()->SetEnabled(false);
        return o;
    }
    static int Deaths(const GameObject* o) { return o->GetComponent<DeathCounter>()->calls; }

    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    void RunUntil(double t, float dt = 1.0f / 60.0f) {
        while (scene.time().time < t) Frame(dt);
    }

    int Count(const std::string& name) const {
        int n = 0;
        for (GameObject* o : scene.AllObjects())
            if (&o->scene() == &scene && o->name() == name && !o->destroyed()) ++n;
        return n;
    }
    bool LoggedContaining(const std::string& part) const {
        for (const std::string& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace ls::test
