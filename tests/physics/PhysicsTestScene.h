#pragma once
// A scene with a physics world and helpers to put shapes into it, for the physics tests.
#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/Scene.h"

namespace ls::test {

// Writes every contact hook as "<own object>:<Hook>:<other object>".
class ContactLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& c) override { Note("Enter", c); }
    void OnTriggerStay(Collider& c) override { Note("Stay", c); }
    void OnTriggerExit(Collider& c) override { Note("Exit", c); }
    void OnCollisionEnter(const Collision& c) override { Note("Collide", *c.collider); }
    void Note(const char* what, const Collider& c) {
        if (log) log->push_back(gameObject().name() + ":" + what + ":" + c.gameObject().name());
    }
};

struct PhysicsTestScene {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    std::vector<std::string> log;

    // An object at `pos`; moving objects carry a Rigidbody. The log hook is added when `listen`.
    GameObject* Object(const std::string& name, const Vec3& pos, bool moving, bool listen = true, GameObject* parent = nullptr) {
        Scene::Construction scope(scene);
        GameObject* o = scene.CreateObject(name, parent);
        o->SetPosition(pos);
        if (moving) o->AddComponent<Rigidbody>();
        if (listen) o->AddComponent<ContactLog>()->log = &log;
        return o;
    }
    SphereCollider* Sphere(GameObject* o, float radius, bool trigger = false) {
        return Shape<SphereCollider>(o, trigger, [&](SphereCollider* s) { s->radius = radius; });
    }
    BoxCollider* Box(GameObject* o, const Vec3& size, bool trigger = false) {
        return Shape<BoxCollider>(o, trigger, [&](BoxCollider* b) { b->size = size; });
    }
    CapsuleCollider* Capsule(GameObject* o, float radius, float height, bool trigger = false) {
        return Shape<CapsuleCollider>(o, trigger, [&](CapsuleCollider* c) {
            c->radius = radius;
            c->height = height;
        });
    }
    // A collider added to a live object joins the world at once with default fields; it rejoins
    // with the fields set, as one loaded from level data would have them.
    template <class C, class F>
    C* Shape(GameObject* o, bool trigger, F&& set) {
        C* c = o->AddComponent<C>();
        c->isTrigger = trigger;
        set(c);
        c->SetEnabled(false);
        c->SetEnabled(true);
        return c;
    }
    void Step(int steps = 1) {
        scene.RunFrame(0.02f * static_cast<float>(steps));
        scene.EndFrame();
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

}  // namespace ls::test
