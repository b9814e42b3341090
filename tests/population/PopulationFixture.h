#pragma once
// A bare level for the population's behaviours: a match controller and unit controller on one
// object, templates built by hand, static ground to stand on and an error log to read.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/Scene.h"

namespace ls::test {

class PopulationFixture {
public:
    Scene scene{Scene::Kind::Live};
    std::vector<std::unique_ptr<Template>> owned;
    std::vector<std::string> errors;
    GameController* game = nullptr;
    UnitController* units = nullptr;

    PopulationFixture() {
        scene.random().Seed(7);
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        Scene::Construction scope(scene);
        GameObject* root = scene.CreateObject("GameController");
        game = root->AddComponent<GameController>();
        units = root->AddComponent<UnitController>();
    }

    // An empty template root named `name`; the caller adds components to it.
    GameObject* TemplateRoot(const std::string& name, TemplateRef& ref) {
        GameObject* root = scene.templates().CreateObject(name);
        owned.push_back(std::make_unique<Template>("templates/population/" + name + ".json"));
        owned.back()->SetRoot(root->ref());
        ref = TemplateRef{owned.back().get()};
        return root;
    }
    TemplateRef Marker(const std::string& name) {
        TemplateRef ref;
        TemplateRoot(name, ref);
        return ref;
    }

    // A static box whose top face is at height `top`.
    GameObject* Ground(const Vec3& centre, const Vec3& size, const std::string& tag = "Untagged") {
        // Built in a scope, so the collider joins the world with its size already set.
        Scene::Construction scope(scene);
        GameObject* g = scene.CreateObject("Ground");
        g->SetTag(tag);
        g->SetPosition(centre);
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }

    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    int Count(const std::string& name) const {
        int n = 0;
        for (GameObject* o : scene.AllObjects())
            if (&o->scene() == &scene && o->name() == name && !o->destroyed()) ++n;
        return n;
    }
};

}  // namespace ls::test
