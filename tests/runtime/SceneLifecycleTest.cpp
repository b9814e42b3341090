#include <gtest/gtest.h>

#include "TestBehaviours.h"
#include "runtime/scene/ClassRegistry.h"

namespace ls::test {
namespace {

struct Fixture {
    // The logs outlive the scene: its objects still report while it is torn down.
    std::vector<std::string> log;
    std::vector<std::string> errors;
    Scene scene;
    Fixture() {
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    // Built inside a construction scope, so the log is in place before the creation hooks run.
    Recorder* Make(const std::string& name, GameObject* parent = nullptr) {
        Scene::Construction scope(scene);
        GameObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    void Frame(float dt = 1.0f / 60.0f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
};

// A behaviour that spawns another one from its per-frame hook once.
class Spawner : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        log->push_back("spawned");
        Scene::Construction scope(scene());
        auto* child = scene().CreateObject("late")->AddComponent<Recorder>();
        child->log = log;
    }
};

// A class that steps runs of its copies itself: it notes where each run begins.
class RunStepper : public Recorder {
public:
    static size_t Run(Behaviour* const* run, size_t count) {
        const ClassDescriptor& mine = ClassRegistry::Of(typeid(RunStepper));
        size_t i = 0;
        for (; i < count; ++i) {
            Behaviour* b = run[i];
            if (b && &b->descriptor() != &mine) break;
            if (i == 0) static_cast<RunStepper*>(b)->Note("run");
            if (b && b->isActiveAndEnabled() && !b->destroyed()) b->FixedUpdate();
        }
        return i;
    }
};

}  // namespace
}  // namespace ls::test

#include "runtime/scene/ClassBuilder.h"
using ls::test::RunStepper;
using ls::test::Spawner;
LS_CLASS(Spawner) {}
LS_CLASS(RunStepper) {
    c.Base<ls::test::Recorder>();
    c.FixedUpdateRun<&RunStepper::Run>();
}

namespace ls::test {
namespace {

TEST(SceneLifecycle, CreationThenStartBeforeFirstFrameAndLateObjectsStartNextFrame) {
    Fixture f;
    f.Make("a");
    // Creation hooks run as soon as the object exists.
    EXPECT_EQ(f.log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    f.scene.CreateObject("spawner")->AddComponent<Spawner>()->log = &f.log;
    f.log.clear();

    f.Frame(0.01f);
    // Start precedes the first frame; the object made during the frame is created at once but
    // does not start (or run its frame hook) until the next frame.
    EXPECT_EQ(f.log, (std::vector<std::string>{"a:Start", "a:Update", "spawned", "late:Awake", "late:OnEnable"}));
    f.log.clear();

    f.Frame(0.01f);  // 0.02 s in all: the first physics step
    EXPECT_EQ(f.log, (std::vector<std::string>{"late:Start", "a:FixedUpdate", "late:FixedUpdate", "a:Update", "late:Update"}));
}

TEST(SceneLifecycle, AClassThatStepsItsRunsKeepsTheOrderAndSkipsWhatIsOff) {
    Fixture f;
    auto make = [&](const char* name) {
        auto* r = f.scene.CreateObject(name)->AddComponent<RunStepper>();
        r->log = &f.log;
        return r;
    };
    make("s1");
    make("s2");
    f.Make("a");
    RunStepper* s3 = make("s3");
    make("s4");
    f.Frame(0.01f);
    s3->SetEnabled(false);
    f.log.clear();
    f.Frame(0.01f);  // the first physics step
    // Each run ends at another class's behaviour; the one switched off is passed over.
    EXPECT_EQ(f.log, (std::vector<std::string>{"s1:run", "s1:FixedUpdate", "s2:FixedUpdate", "a:FixedUpdate", "s3:run",
                                               "s4:FixedUpdate", "s1:Update", "s2:Update", "a:Update", "s4:Update"}));
}

TEST(SceneLifecycle, InstantiatedTreeIsCreatedWholeBeforeAnyCreationHook) {
    Fixture f;
    // Build a two-object template in the template scene by hand and instantiate it.
    Scene& t = f.scene.templates();
    GameObject* root = t.CreateObject("root");
    auto* rr = root->AddComponent<Recorder>();
    GameObject* kid = t.CreateObject("kid", root);
    auto* kr = kid->AddComponent<Recorder>();
    rr->other = kid->ref();
    rr->peer = kr;
    Template tpl("inline");
    tpl.SetRoot(root->ref());

    GameObject* copy = f.scene.Instantiate(TemplateRef{&tpl}, Vec3(1, 2, 3), math::Identity());
    ASSERT_NE(copy, nullptr);
    auto* cr = copy->GetComponent<Recorder>();
    // References inside the tree now point at the copy, not at the template.
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_EQ(cr->other.get(), copy->children()[0]);
    EXPECT_EQ(cr->peer.get(), copy->children()[0]->GetComponent<Recorder>());
    EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
    EXPECT_TRUE(cr->awakened());
    EXPECT_FALSE(rr->awakened());  // templates never run
}

TEST(SceneLifecycle, DestroyedObjectsReadableUntilFrameEndThenEmptyWithChildren) {
    Fixture f;
    Recorder* parent = f.Make("parent");
    Recorder* child = f.Make("child", &parent->gameObject());
    Recorder* grandchild = f.Make("grandchild", &child->gameObject());
    ObjectRef p = parent->gameObject().ref(), c = child->gameObject().ref(), g = grandchild->gameObject().ref();
    Ref<Recorder> gr = grandchild;
    f.Frame();

    f.scene.Destroy(p.get());
    EXPECT_TRUE(p && c && g);  // still there for everyone in this frame
    EXPECT_TRUE(g->destroyed());
    EXPECT_EQ(g->name(), "grandchild");
    f.log.clear();
    f.scene.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "grandchild:Update"), 0);  // no more hooks
    EXPECT_TRUE(p && c && g);
    f.scene.EndFrame();
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_FALSE(g);
    EXPECT_FALSE(gr);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "child:OnDestroy"), 1);

    // A new object reusing the slot is not mistaken for the old one.
    f.Make("newcomer");
    EXPECT_FALSE(g);
    EXPECT_EQ(f.scene.objectCount(), 1u);
}

TEST(SceneLifecycle, MessagesReachEveryReceiverAndMissingReceiverIsLoggedNotFatal) {
    Fixture f;
    Recorder* a = f.Make("a");
    a->gameObject().AddComponent<Inert>();
    EXPECT_EQ(f.scene.SendMessage(&a->gameObject(), "Ping"), 1);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(f.scene.SendMessage(&a->gameObject(), "Add", Value(int32_t{5})), 1);
    EXPECT_EQ(a->count, 6);
    EXPECT_EQ(f.scene.SendMessage(&a->gameObject(), "Add", Value(2.0f)), 1);  // numbers convert
    EXPECT_EQ(a->count, 8);
    GameObject* other = f.scene.CreateObject("other");
    f.scene.SendMessage(&a->gameObject(), "Hello", Value(other->ref()));
    EXPECT_EQ(f.log.back(), "a:Hello from other");

    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.scene.SendMessage(other, "DestroyObject"), 0);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0], "message \"DestroyObject\" has no receiver on object \"other\"");
    f.scene.SendMessage(&a->gameObject(), "Add", Value(std::string("x")));
    EXPECT_EQ(f.errors.size(), 2u);
    EXPECT_EQ(a->count, 8);
}

TEST(SceneLifecycle, RoutinesAndDelayedCallsRunInScaledTimeAndFreezeAtScaleZero) {
    Fixture f;
    Recorder* r = f.Make("r");
    f.Frame();
    r->StartRoutine(r->Ticker(0.5f, 3));
    r->Invoke("Later", 1.0f);
    f.log.clear();
    auto ticks = [&] { return std::count(f.log.begin(), f.log.end(), "r:tick"); };
    auto laters = [&] { return std::count(f.log.begin(), f.log.end(), "r:Later"); };

    for (int i = 0; i < 25; ++i) f.Frame(0.02f);  // 0.5 s
    EXPECT_EQ(ticks(), 1);
    f.scene.SetTimeScale(0.0f);
    for (int i = 0; i < 200; ++i) f.Frame(0.02f);  // 4 s of real time, none of game time
    EXPECT_EQ(ticks(), 1);
    EXPECT_EQ(laters(), 0);
    f.scene.SetTimeScale(1.0f);
    for (int i = 0; i < 26; ++i) f.Frame(0.02f);
    EXPECT_EQ(ticks(), 2);
    EXPECT_EQ(laters(), 1);
    for (int i = 0; i < 100; ++i) f.Frame(0.02f);
    EXPECT_EQ(ticks(), 3);  // ends after three
    EXPECT_EQ(laters(), 1);

    // Routines and delayed calls end with their object.
    r->StartRoutine(r->Ticker(0.1f, 100));
    r->Invoke("Later", 0.5f);
    f.scene.Destroy(&r->gameObject());
    f.Frame(0.02f);
    const auto before = ticks();
    for (int i = 0; i < 100; ++i) f.Frame(0.02f);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(laters(), 1);
}

TEST(SceneLifecycle, PhysicsStepsPerFrame) {
    struct Case {
        float dt;
        int frames;
        std::vector<int> steps;  // per frame
    };
    const Case cases[] = {
        {0.02f, 4, {1, 1, 1, 1}},
        {0.01f, 4, {0, 1, 0, 1}},
        {0.05f, 4, {2, 3, 2, 3}},
        {1.0f / 60.0f, 6, {0, 1, 1, 1, 1, 1}},
        {0.0f, 3, {0, 0, 0}},
        {10.0f, 1, {16}},  // a stall counts as a third of a second at most
    };
    for (const Case& c : cases) {
        Scene scene;
        std::vector<int> got;
        for (int i = 0; i < c.frames; ++i) {
            scene.RunFrame(c.dt);
            scene.EndFrame();
            got.push_back(scene.time().physicsStepsThisFrame);
        }
        EXPECT_EQ(got, c.steps) << "dt " << c.dt;
    }
    Scene paused;
    paused.SetTimeScale(0.0f);
    paused.RunFrame(0.1f);
    EXPECT_EQ(paused.time().physicsStepsThisFrame, 0);
    EXPECT_EQ(paused.time().deltaTime, 0.0f);
}

TEST(SceneLifecycle, InactiveObjectsWaitForCreationAndStartUntilActivated) {
    Fixture f;
    Scene::Construction* scope = new Scene::Construction(f.scene);
    GameObject* o = f.scene.CreateObject("hidden");
    auto* r = o->AddComponent<Recorder>();
    r->log = &f.log;
    o->SetActive(false);
    delete scope;
    f.Frame();
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.scene.FindFirst<Recorder>(), nullptr);
    EXPECT_EQ(f.scene.FindFirst<Recorder>(true), r);
    o->SetActive(true);
    EXPECT_EQ(f.log, (std::vector<std::string>{"hidden:Awake", "hidden:OnEnable"}));
    f.Frame();
    EXPECT_EQ(f.log[2], "hidden:Start");
    o->SetActive(false);
    EXPECT_EQ(f.log.back(), "hidden:OnDisable");
}

TEST(SceneLifecycle, LookupsByClassAndTagFollowCreationOrder) {
    Fixture f;
    Recorder* a = f.Make("a");
    Recorder* b = f.Make("b");
    Recorder* c = f.Make("c");
    b->gameObject().SetTag("Zombie");
    c->gameObject().SetTag("Zombie");
    a->gameObject().SetTag("Zombie");
    EXPECT_EQ(f.scene.FindAll<Recorder>(), (std::vector<Recorder*>{a, b, c}));
    EXPECT_EQ(f.scene.FindWithTag("Zombie"),
              (std::vector<GameObject*>{&a->gameObject(), &b->gameObject(), &c->gameObject()}));
    EXPECT_TRUE(f.scene.FindWithTag("zombie").empty());  // tags are case-sensitive
    b->gameObject().SetActive(false);
    EXPECT_EQ(f.scene.FindWithTag("Zombie").size(), 2u);
    EXPECT_EQ(f.scene.FindAll<Recorder>(true).size(), 3u);
    EXPECT_EQ(f.scene.FindAll<Recorder>().size(), 2u);
    f.scene.Destroy(&c->gameObject());
    f.Frame();
    EXPECT_EQ(f.scene.FindWithTag("Zombie"), (std::vector<GameObject*>{&a->gameObject()}));
    EXPECT_EQ(a->gameObject().tag(), "Zombie");
    EXPECT_EQ(f.scene.CreateObject("plain")->tag(), "Untagged");
}

}  // namespace
}  // namespace ls::test
