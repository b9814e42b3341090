#include <gtest/gtest.h>

#include "PopulationFixture.h"
#include "population/SeesObjects.h"
#include "population/UnitTrigger.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/ClassBuilder.h"

namespace ls::test {

// Receivers that write "<class>@<own object>:<what was seen>": one answers the message only, the
// other is also called directly, as the shipped units are; side by side they keep component order.
class SightLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void SeeNewObject(GameObject* o) { log->push_back("SightLog@" + gameObject().name() + ":" + o->name()); }
};
class SightEcho : public Behaviour, public SeesObjects {
public:
    std::vector<std::string>* log = nullptr;
    void SeeNewObject(GameObject* o) override { log->push_back("SightEcho@" + gameObject().name() + ":" + o->name()); }
};
// Declares the message with an argument a sensing volume never sends.
class SightByNumber : public Behaviour {
public:
    void SeeNewObject(int32_t) {}
};

namespace {

using Log = std::vector<std::string>;

// The relay keeps the root's receivers between reports; whatever changes on the way must reach
// exactly the behaviours a message sent by name would reach, with the same log lines.
struct Relay {
    PopulationFixture f;
    Log log;
    GameObject* unit = nullptr;
    GameObject* eye = nullptr;
    UnitTrigger* relay = nullptr;
    SphereCollider* seen = nullptr;

    Relay() {
        unit = f.scene.CreateObject("unit");
        eye = f.scene.CreateObject("eye", unit);
        relay = eye->AddComponent<UnitTrigger>();
        relay->update = true;
        GameObject* z = f.scene.CreateObject("z");
        z->SetTag("Zombie");
        seen = z->AddComponent<SphereCollider>();
    }
    template <class T>
    T* Receiver(GameObject* on) {
        T* r = on->AddComponent<T>();
        if constexpr (!std::is_same_v<T, SightByNumber>) r->log = &log;
        return r;
    }
    Log Report() {
        relay->OnTriggerStay(*seen);
        Log out;
        out.swap(log);
        return out;
    }
};

TEST(UnitTriggerReceivers, FollowTheRootAsItGainsReceiversOrChanges) {
    Relay r;
    r.Receiver<SightLog>(r.unit);
    EXPECT_EQ(r.Report(), (Log{"SightLog@unit:z"}));
    EXPECT_EQ(r.Report(), (Log{"SightLog@unit:z"}));
    // A receiver added later answers from the next report on, after the first, as in the
    // root's component order.
    r.Receiver<SightEcho>(r.unit);
    EXPECT_EQ(r.Report(), (Log{"SightLog@unit:z", "SightEcho@unit:z"}));
    // A component with no receiver changes nothing but the count.
    r.unit->AddComponent<SphereCollider>();
    EXPECT_EQ(r.Report(), (Log{"SightLog@unit:z", "SightEcho@unit:z"}));
    // More receivers than the relay keeps: all of them, still in component order.
    GameObject* crowded = r.f.scene.CreateObject("crowded");
    for (int i = 0; i < 3; ++i) r.Receiver<SightLog>(crowded);
    r.Receiver<SightEcho>(crowded);
    r.eye->SetParent(crowded);
    EXPECT_EQ(r.Report(), (Log{"SightLog@crowded:z", "SightLog@crowded:z", "SightLog@crowded:z", "SightEcho@crowded:z"}));
    r.eye->SetParent(r.unit);
    EXPECT_EQ(r.Report(), (Log{"SightLog@unit:z", "SightEcho@unit:z"}));
    // Moved under another unit with as many components: the new root answers, the old one not.
    GameObject* other = r.f.scene.CreateObject("other");
    r.Receiver<SightEcho>(other);
    other->AddComponent<SphereCollider>();
    other->AddComponent<SphereCollider>();
    r.eye->SetParent(other);
    EXPECT_EQ(r.Report(), (Log{"SightEcho@other:z"}));
    EXPECT_EQ(r.f.errors, Log{});
}

TEST(UnitTriggerReceivers, AnUnusualRootIsLoggedOnEveryReportAsAMessageWouldBe) {
    struct Case {
        const char* name;
        bool numberReceiver;  // else no receiver at all
        const char* error;
        size_t errorsOnceServed;  // per report, once a proper receiver is there too
    } cases[] = {
        {"no receiver", false, "has no receiver", 0},
        {"a receiver of numbers", true, "it takes", 1},
    };
    for (const Case& c : cases) {
        Relay r;
        if (c.numberReceiver) r.Receiver<SightByNumber>(r.unit);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Report(), Log{}) << c.name;
        ASSERT_EQ(r.f.errors.size(), 3u) << c.name;
        EXPECT_NE(r.f.errors[2].find(c.error), std::string::npos) << c.name << ": " << r.f.errors[2];
        r.Receiver<SightLog>(r.unit);
        r.f.errors.clear();
        EXPECT_EQ(r.Report(), (Log{"SightLog@unit:z"})) << c.name;
        EXPECT_EQ(r.f.errors.size(), c.errorsOnceServed) << c.name;
    }
}

}  // namespace
}  // namespace ls::test

using ls::test::SightByNumber;
using ls::test::SightEcho;
using ls::test::SightLog;
LS_CLASS(SightLog) { c.Method<&SightLog::SeeNewObject>("SeeNewObject"); }
LS_CLASS(SightEcho) { c.Method<&SightEcho::SeeNewObject>("SeeNewObject"); }
LS_CLASS(SightByNumber) { c.Method<&SightByNumber::SeeNewObject>("SeeNewObject"); }
