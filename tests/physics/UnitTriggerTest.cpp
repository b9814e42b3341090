/*
 * Moves tagged capsules in and out of a sensing sphere that hangs below a unit, and checks which
 * messages UnitTrigger passes up to the unit's root. Senses builds the scene, the receivers append
 * to one shared log, and errors are gathered apart from it. The tests step the physics and compare
 * what Take returns, in order; Take also empties the log, so a second call shows only what came
 * since.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "population/UnitTrigger.h"
#include "runtime/scene/ClassBuilder.h"

namespace ls::test {

// Answers what a unit's behaviour answers, writing "<own object>:<message>:<argument>".
class SenseLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void SeeNewObject(GameObject* o) { log->push_back(gameObject().name() + ":See:" + o->name()); }
    void LoseObject(GameObject* o) { log->push_back(gameObject().name() + ":Lose:" + o->name()); }
};
// A receiver that only sees, like most units.
class SeeOnly : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void SeeNewObject(GameObject* o) { log->push_back(gameObject().name() + ":See:" + o->name()); }
};

namespace {

using Log = std::vector<std::string>;

struct Senses {
    PhysicsTestScene t;
    std::vector<std::string> errors;
    GameObject* unit = nullptr;
    GameObject* eye = nullptr;
    UnitTrigger* relay = nullptr;
    Senses() {
        t.scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    // A unit whose sensing sphere sits `depth` levels below its root.
    void Unit(int depth, bool update, bool onExit, bool loseReceiver = true) {
        unit = t.Object("unit", {0, 0, 0}, true, false);
        if (loseReceiver) unit->AddComponent<SenseLog>()->log = &t.log;
        else unit->AddComponent<SeeOnly>()->log = &t.log;
        GameObject* parent = unit;
        for (int i = 0; i < depth; ++i) {
            // Depth 1 gives unit and eye, depth 2 gives unit, mid and eye. Depth must be at least
            // 1: with 0 the loop leaves eye null, and the lines below use it.
            eye = t.Object(i + 1 == depth ? "eye" : "mid", {0, 0, 0}, false, false, parent);
            parent = eye;
        }
        eye->AddComponent<SenseLog>()->log = &t.log;  // never addressed: only the root is
        {
            Scene::Construction scope(t.scene);
            relay = eye->AddComponent<UnitTrigger>();
            relay->update = update;
            relay->onExit = onExit;
        }
        t.Sphere(eye, 3.0f, true);
    }
    GameObject* Other(const std::string& name, const std::string& tag, const Vec3& pos, GameObject* parent = nullptr) {
        GameObject* o = t.Object(name, pos, parent == nullptr, false, parent);
        o->SetTag(tag);
        t.Capsule(o, 0.5f, 2.0f);
        return o;
    }
};

TEST(UnitTrigger, ReportsToTheRootPerItsFlags) {
    // z spends three steps inside: one entry and two stays. The entry gives one See whatever the
    // flags, update adds one per stay, and onExit adds a Lose on the way out, hence up to four
    // lines.
    struct Case {
        bool update, onExit;
        Log expect;
    } cases[] = {
        {false, false, {"unit:See:z"}},
        {true, false, {"unit:See:z", "unit:See:z", "unit:See:z"}},
        {false, true, {"unit:See:z", "unit:Lose:z"}},
        {true, true, {"unit:See:z", "unit:See:z", "unit:See:z", "unit:Lose:z"}},
    };
    for (const Case& c : cases) {
        for (int depth : {1, 2}) {  // on a child, and on a grandchild of the unit
            Senses s;
            s.Unit(depth, c.update, c.onExit);
            GameObject* z = s.Other("z", "Zombie", {20, 0, 0});
            s.t.Step();
            // 2 from the eye lies within the sphere's radius of 3; 20 lies far outside, even with
            // the capsule's 0.5.
            z->SetPosition({2, 0, 0});
            s.t.Step(3);  // enter, stay, stay
            z->SetPosition({20, 0, 0});
            s.t.Step();
            EXPECT_EQ(s.t.Take(), c.expect) << c.update << c.onExit << " depth " << depth;
            EXPECT_EQ(s.errors, Log{});
        }
    }
}

TEST(UnitTrigger, PassesTheTouchingObjectAndSkipsOnlyExactlyUntagged) {
    Senses s;
    s.Unit(1, false, true);
    GameObject* other = s.Other("other", "Human", {2, 0, 0});
    s.Other("limb", "Zombie", {2, 0, 1}, other);   // a child's collider: the child is reported
    s.Other("crate", "Untagged", {-2, 0, 0});
    s.Other("lower", "untagged", {0, 0, 2});        // not the same tag
    // Its parent is tagged Human, yet it must stay silent: the tag that counts is the one on the
    // collider's own object.
    GameObject* hiddenLimb = s.Other("hiddenLimb", "Untagged", {0, 0, -2}, other);
    s.t.Step();
    EXPECT_EQ(s.t.Take(), (Log{"unit:See:other", "unit:See:limb", "unit:See:lower"}));
    // Moving the parent takes limb and hiddenLimb along, so limb is lost too, while hiddenLimb
    // leaves unreported. lower stays inside and adds nothing, as update is off.
    other->SetPosition({30, 0, 0});
    s.t.Step();
    EXPECT_EQ(s.t.Take(), (Log{"unit:Lose:other", "unit:Lose:limb"}));
    (void)hiddenLimb;
}

TEST(UnitTrigger, AMissingReceiverIsLoggedEachTimeAndTheRelayGoesOn) {
    Senses s;
    s.Unit(1, false, true, false);  // onExit set, but the unit has no LoseObject
    GameObject* z = s.Other("z", "Zombie", {2, 0, 0});
    s.t.Step();
    z->SetPosition({20, 0, 0});
    s.t.Step();
    z->SetPosition({2, 0, 0});
    s.t.Step();
    z->SetPosition({20, 0, 0});
    s.t.Step();
    EXPECT_EQ(s.t.Take(), (Log{"unit:See:z", "unit:See:z"}));
    // Two exits, two errors, and the second entry was still reported between them. ASSERT ends the
    // test on a wrong count, before errors[0] is read.
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_NE(s.errors[0].find("LoseObject"), std::string::npos);
}

}  // namespace
}  // namespace ls::test

using ls::test::SeeOnly;
using ls::test::SenseLog;
LS_CLASS(SenseLog) {
    c.Method<&SenseLog::SeeNewObject>("SeeNewObject");
    c.Method<&SenseLog::LoseObject>("LoseObject");
}
// With no LoseObject to register, the exit message finds no receiver on a SeeOnly unit.
LS_CLASS(SeeOnly) { c.Method<&SeeOnly::SeeNewObject>("SeeNewObject"); }
