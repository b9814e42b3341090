// A report reaches only the behaviours that have its hook, and every one that has it: with the
// hooks spread over both objects of a pair in different ways, each side hears exactly its share
// of the full enter / stay / exit / collide sequence, in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestScene.h"
#include "runtime/scene/ClassBuilder.h"

namespace ls::test {

// One contact hook each, logging as ContactLog does.
class HearsEnter : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& c) override { log->push_back(gameObject().name() + ":Enter:" + c.gameObject().name()); }
};
class HearsStay : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerStay(Collider& c) override { log->push_back(gameObject().name() + ":Stay:" + c.gameObject().name()); }
};
class HearsExit : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerExit(Collider& c) override { log->push_back(gameObject().name() + ":Exit:" + c.gameObject().name()); }
};
class HearsCollide : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const Collision& c) override { log->push_back(gameObject().name() + ":Collide:" + c.collider->gameObject().name()); }
};

}  // namespace ls::test

using ls::test::HearsCollide;
using ls::test::HearsEnter;
using ls::test::HearsExit;
using ls::test::HearsStay;
LS_CLASS(HearsEnter) {}
LS_CLASS(HearsStay) {}
LS_CLASS(HearsExit) {}
LS_CLASS(HearsCollide) {}

namespace ls::test {
namespace {

using Log = std::vector<std::string>;

// A sensor walks over a body, which bumps into a second body first, and on over that one; each object
// gets the behaviours named by the letters E, S, X, C (enter, stay, exit, collide).
Log Walk(const std::string& sensorHooks, const std::string& bodyHooks, bool fullLog) {
    PhysicsTestScene t;
    auto give = [&](GameObject* o, const std::string& hooks) {
        Scene::Construction scope(t.scene);
        if (fullLog) {
            o->AddComponent<ContactLog>()->log = &t.log;
            return;
        }
        for (const char h : hooks) {
            if (h == 'E') o->AddComponent<HearsEnter>()->log = &t.log;
            if (h == 'S') o->AddComponent<HearsStay>()->log = &t.log;
            if (h == 'X') o->AddComponent<HearsExit>()->log = &t.log;
            if (h == 'C') o->AddComponent<HearsCollide>()->log = &t.log;
        }
    };
    GameObject* sensor = t.Object("sensor", {-6, 0, 0}, true, false);
    t.Sphere(sensor, 1.0f, true);
    give(sensor, sensorHooks);
    GameObject* body = t.Object("body", {0, 0, 0}, true, false);
    t.Capsule(body, 0.5f, 2.0f);
    give(body, bodyHooks);
    GameObject* other = t.Object("other", {3, 0, 0}, true, false);
    t.Sphere(other, 0.5f);
    give(other, bodyHooks);
    for (int step = 0; step < 28; ++step) {
        sensor->SetPosition({-6.0f + 0.5f * static_cast<float>(step), 0, 0});
        if (step == 2) body->SetPosition({2.2f, 0, 0});  // bumps into the other body, far from the sensor
        if (step == 4) body->SetPosition({0, 0, 0});
        t.Step();
    }
    return t.Take();
}

// The lines of the full log whose hook is one of `hooks` for the side the line is about.
Log Share(const Log& full, const std::string& sensorHooks, const std::string& bodyHooks) {
    Log out;
    for (const std::string& line : full) {
        const size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1);
        const std::string self = line.substr(0, c1), hook = line.substr(c1 + 1, c2 - c1 - 1);
        const char letter = hook == "Enter" ? 'E' : hook == "Stay" ? 'S' : hook == "Exit" ? 'X' : 'C';
        const std::string& hooks = self == "sensor" ? sensorHooks : bodyHooks;
        if (hooks.find(letter) != std::string::npos) out.push_back(line);
    }
    return out;
}

TEST(PhysicsReportHooks, EachSideHearsExactlyTheReportsItHasHooksFor) {
    const Log full = Walk("", "", true);
    // The walk reaches every kind of report on both sides.
    for (const char* line : {"sensor:Enter:body", "sensor:Stay:body", "sensor:Exit:body", "body:Enter:sensor", "body:Stay:sensor",
                             "body:Exit:sensor", "body:Collide:other", "other:Collide:body"})
        EXPECT_NE(std::find(full.begin(), full.end(), line), full.end()) << line;
    const struct {
        const char* sensor;
        const char* body;
    } cases[] = {
        {"ESX", ""},    // the usual sensing: only the sensor's own object listens
        {"ESX", "C"},   // a body that only hears collisions (a zombie) is told no trigger reports
        {"S", "EX"},    // the hooks split over both sides
        {"", "S"},      // nobody on the sensor's side
        {"X", "ESXC"},  // everything on the sensed side
        {"", ""},       // nobody at all
    };
    for (const auto& c : cases) EXPECT_EQ(Walk(c.sensor, c.body, false), Share(full, c.sensor, c.body)) << c.sensor << " / " << c.body;
}

// Between steps nothing runs the snapshot's hooks anew but a behaviour joining an object: one
// given to the sensor, then one to what it senses, each hears from the next step on, and the
// sensor's stays go on while nobody adds anything.
TEST(PhysicsReportHooks, AReceiverGivenBetweenStepsHearsFromTheNextStep) {
    PhysicsTestScene t;
    GameObject* sensor = t.Object("sensor", {0, 0, 0}, true, false);
    t.Sphere(sensor, 2.0f, true);
    GameObject* body = t.Object("body", {1, 0, 0}, true, false);
    t.Capsule(body, 0.5f, 2.0f);
    t.Step(2);
    EXPECT_EQ(t.Take(), Log{});
    {
        Scene::Construction scope(t.scene);
        sensor->AddComponent<HearsStay>()->log = &t.log;
    }
    t.Step();
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"sensor:Stay:body", "sensor:Stay:body"}));
    {
        Scene::Construction scope(t.scene);
        body->AddComponent<HearsExit>()->log = &t.log;
    }
    body->SetPosition({5, 0, 0});
    t.Step();
    EXPECT_EQ(t.Take(), (Log{"body:Exit:sensor"}));
}

}  // namespace
}  // namespace ls::test
