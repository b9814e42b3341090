#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/anim/AnimationSystem.h"
#include "runtime/anim/Animator.h"
#include "runtime/data/DataLoader.h"
#include "runtime/engine/StateDump.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls::test {

// Writes its object's name when the animator's clip event reaches it.
class TickLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void Tick() { log->push_back(gameObject().name()); }
};

// Hands an animator that has nothing to play a clip and starts it, when a clip event reaches it.
class ClipGiver : public Behaviour {
public:
    Animator* to = nullptr;
    AnimationClip clip;
    void Give() {
        to->clips = {clip};
        to->Play(clip.name);
    }
};

namespace {

using Log = std::vector<std::string>;

TEST(Animator, ParametersByNameAndByIdAreOneAndTheSame) {
    Scene scene;
    GameObject* o = scene.CreateObject("figure");
    Animator* a = o->AddComponent<Animator>();
    a->floats = {{"Side", 2.0f}};  // as level data gives it
    const NameId side = Names::Intern("Side"), forward = Names::Intern("Forward"), velocity = Names::Intern("Velocity");

    EXPECT_EQ(a->GetFloat(side), 2.0f);
    a->SetFloat(side, 3.0f);
    a->SetFloat("Velocity", 1.0f);
    a->SetFloat(velocity, 4.0f);
    a->SetFloat(forward, 5.0f);  // new by id: it carries its name for the dump and the renderer
    a->SetFloat("Forward", 6.0f);
    ASSERT_EQ(a->floats.size(), 3u);
    const struct {
        const char* name;
        float value;
    } expect[] = {{"Side", 3.0f}, {"Velocity", 4.0f}, {"Forward", 6.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a->floats[i].name(), expect[i].name);
        EXPECT_EQ(a->GetFloat(expect[i].name), expect[i].value) << expect[i].name;
        EXPECT_EQ(a->GetFloat(Names::Intern(expect[i].name)), expect[i].value) << expect[i].name;
    }
    EXPECT_EQ(a->GetFloat(Names::Intern("Turn")), 0.0f);
    EXPECT_EQ(a->GetFloat("NeverInterned-Animator"), 0.0f);
    EXPECT_EQ(Names::Find("NeverInterned-Animator"), kNoName);  // reading by text does not intern it
    EXPECT_EQ(a->floats.size(), 3u);  // reading never adds
}

// Parameters beyond those kept inside the animator, negative zeros and a copy's own values: the
// dump shows them as level data gave them, and a copy set apart leaves its original alone.
TEST(Animator, ParametersReadAndDumpAsGivenAndCopiesKeepTheirOwn) {
    Scene scene;
    scene.log().SetSink([](LogLevel, const std::string&) {});
    DataLoader loader(scene, DataFolder(LS_SOURCE_DATA_DIR));
    loader.LoadLevelList();
    const OrderedJson given = OrderedJson::parse(R"([{"name": "Forward", "value": -0.0}, {"name": "Side", "value": 0.5},
        {"name": "Velocity", "value": 1.0}, {"name": "Turn", "value": 2.0}, {"name": "Lean", "value": 3.0},
        {"name": "Side", "value": 4.0}])");
    loader.LoadLevelText("level.json", R"({"objects": [{"name": "figure", "components": [{"class": "Animator", "floats": )" +
                                           given.dump() + "}]}]}");
    Animator* a = scene.FindFirst<Animator>();
    ASSERT_NE(a, nullptr);
    const auto dumped = [&](const Animator* which) {
        const OrderedJson dump = StateDump::Build(scene);
        for (const auto& o : dump["objects"])
            for (const auto& c : o["components"])
                if (c["class"] == "Animator" && o["name"] == which->gameObject().name()) return c["floats"];
        return OrderedJson();
    };
    EXPECT_EQ(dumped(a).dump(), given.dump());
    EXPECT_EQ(a->GetFloat("Lean"), 3.0f);
    EXPECT_EQ(a->GetFloat("Side"), 0.5f);  // the first of a repeated name

    GameObject* copy = scene.Clone(a->gameObject());
    copy->SetName("copy");
    Animator* b = copy->GetComponent<Animator>();
    b->SetFloat(Names::Intern("Lean"), 7.0f);
    b->SetFloat(Names::Intern("Forward"), 0.0f);  // +0 over -0 is a change
    b->SetFloat(Names::Intern("Extra"), 8.0f);
    EXPECT_EQ(dumped(a).dump(), given.dump());
    OrderedJson expect = given;
    expect[0]["value"] = 0.0;
    expect[4]["value"] = 7.0;
    expect.push_back({{"name", "Extra"}, {"value", 8.0}});
    EXPECT_EQ(dumped(b).dump(), expect.dump());
}

// Clips, transitions and triggers live outside the animator until one is given: read from level
// data, dumped and copied as lists all the same, each copy with its own, and a trigger that is
// set, used and set again.
TEST(Animator, PlaybackListsReadDumpAndCopyAsListsEachCopyItsOwn) {
    Scene scene;
    scene.log().SetSink([](LogLevel, const std::string&) {});
    DataLoader loader(scene, DataFolder(LS_SOURCE_DATA_DIR));
    loader.LoadLevelList();
    loader.LoadLevelText("level.json", R"({"objects": [{"name": "prop", "components": [{"class": "Animator",
        "clips": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Jump", "length": 0.5}],
        "transitions": [{"trigger": "Go", "clip": "Jump", "from": "Idle"}], "defaultClip": "Idle"}]},
        {"name": "figure", "components": [{"class": "Animator"}]}]})");
    const auto dumped = [&](const std::string& name) {
        const OrderedJson dump = StateDump::Build(scene);
        for (const auto& o : dump["objects"])
            for (const auto& c : o["components"])
                if (c["class"] == "Animator" && o["name"] == name) return c;
        return OrderedJson();
    };
    Animator* a = scene.FindFirst<Animator>();
    ASSERT_NE(a, nullptr);
    const OrderedJson prop = dumped("prop");
    ASSERT_EQ(prop["clips"].size(), 2u);
    EXPECT_EQ(prop["clips"][1]["name"], "Jump");
    EXPECT_EQ(prop["transitions"][0]["trigger"], "Go");
    EXPECT_EQ(prop["defaultClip"], "Idle");
    EXPECT_EQ(prop["clip"], "Idle");
    EXPECT_EQ(prop["triggers"], OrderedJson::array());
    const OrderedJson figure = dumped("figure");
    for (const char* list : {"clips", "transitions", "triggers"}) EXPECT_EQ(figure[list], OrderedJson::array()) << list;
    EXPECT_EQ(figure["clip"], "");
    EXPECT_EQ(figure["defaultClip"], "");

    GameObject* copy = scene.Clone(a->gameObject());
    copy->SetName("copy");
    Animator* b = copy->GetComponent<Animator>();
    EXPECT_EQ(dumped("copy")["clips"].dump(), prop["clips"].dump());
    ASSERT_EQ(b->clips.size(), 2u);
    EXPECT_NE(&b->clips[0], &a->clips[0]);
    for (int round = 0; round < 2; ++round) {
        b->SetTrigger("Go");
        EXPECT_TRUE(b->IsTriggerSet("Go"));
        b->Advance(0.1f);
        EXPECT_EQ(b->currentClip(), "Jump") << round;
        EXPECT_FALSE(b->IsTriggerSet("Go")) << round;
        b->Play("Idle");
    }
    a->Advance(0.1f);
    EXPECT_EQ(a->currentClip(), "Idle");
    EXPECT_FALSE(a->IsTriggerSet("Go"));
}

TEST(Animator, ABadParameterIsReportedAsForAnyRecord) {
    Scene scene;
    scene.log().SetSink([](LogLevel, const std::string&) {});
    DataLoader loader(scene, DataFolder(LS_SOURCE_DATA_DIR));
    loader.LoadLevelList();
    std::string error;
    try {
        loader.LoadLevelText("bad.json", R"({"objects": [{"name": "figure", "components": [
            {"class": "Animator", "floats": [{"name": "Side", "value": 1}, {"nmae": "Forward"}]}]}]})");
    } catch (const DataError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("floats"), std::string::npos) << error;
    EXPECT_NE(error.find("it has no field \"nmae\""), std::string::npos) << error;
}

// Animators advance in the order they were enabled, whatever was disabled, enabled again or
// copied in between: their clip events reach the scene in that order.
TEST(Animator, TheSystemAdvancesInTheOrderOfEnablingThroughAnyChurn) {
    Scene scene;
    Log log;
    AnimationClip clip;
    clip.name = "tick";
    clip.length = 0.25f;
    clip.loop = true;
    clip.events = {{0.125f, "Tick"}};
    const auto figure = [&](const std::string& name) {
        GameObject* o = scene.CreateObject(name);
        o->AddComponent<TickLog>()->log = &log;
        Animator* a = o->AddComponent<Animator>();
        a->clips = {clip};
        a->Play("tick");
        return a;
    };
    const auto frame = [&] {
        scene.RunFrame(0.25f);
        scene.EndFrame();
        Log out;
        out.swap(log);
        return out;
    };
    Animator* a = figure("a");
    Animator* b = figure("b");
    Animator* c = figure("c");
    EXPECT_EQ(frame(), (Log{"a", "b", "c"}));
    b->SetEnabled(false);
    figure("d");
    b->SetEnabled(true);
    EXPECT_EQ(frame(), (Log{"a", "c", "d", "b"}));
    a->gameObject().SetActive(false);
    c->SetEnabled(false);
    c->SetEnabled(true);
    b->SetEnabled(false);
    EXPECT_EQ(frame(), (Log{"d", "c"}));
    GameObject* copy = scene.Clone(c->gameObject());
    copy->SetName("c2");
    b->SetEnabled(true);
    EXPECT_EQ(frame(), (Log{"d", "c", "c2", "b"}));
    scene.Destroy(&c->gameObject());
    EXPECT_EQ(frame(), (Log{"d", "c", "c2", "b"}));  // it goes at the end of the frame
    EXPECT_EQ(frame(), (Log{"d", "c2", "b"}));
    EXPECT_EQ(AnimationSystem::Of(scene).size(), 3u);
}

// Thousands of animators with nothing to play, read on worker threads, between a few that play:
// the same advance for any number of threads, and one that an event gives a clip during the late
// phase still advances in that phase, as the list's order says.
TEST(Animator, AnimatorsGivenAClipByAnEventAdvanceInTheSamePhaseOnAnyThreads) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Scene scene;
        AnimationSystem::Of(scene).SetThreads(threads);
        AnimationClip clip;
        clip.name = "once";
        clip.length = 1.0f;
        clip.events = {{0.125f, "Give"}};
        GameObject* first = scene.CreateObject("first");
        ClipGiver* giver = first->AddComponent<ClipGiver>();
        Animator* a = first->AddComponent<Animator>();
        a->clips = {clip};
        a->Play("once");
        std::vector<Animator*> idle;
        for (int i = 0; i < 3000; ++i) idle.push_back(scene.CreateObject("idle")->AddComponent<Animator>());
        Animator* later = scene.CreateObject("later")->AddComponent<Animator>();
        giver->to = later;
        giver->clip.name = "given";
        giver->clip.length = 1.0f;
        scene.RunFrame(0.25f);
        scene.EndFrame();
        EXPECT_FLOAT_EQ(a->clipTime, 0.25f);
        EXPECT_EQ(later->currentClip(), "given");
        EXPECT_FLOAT_EQ(later->clipTime, 0.25f);
        scene.RunFrame(0.25f);
        scene.EndFrame();
        EXPECT_FLOAT_EQ(a->clipTime, 0.5f);
        EXPECT_FLOAT_EQ(later->clipTime, 0.5f);
        for (const Animator* i : idle) ASSERT_EQ(i->clipTime, 0.0f);
    }
}

}  // namespace
}  // namespace ls::test

using ls::test::ClipGiver;
LS_CLASS(ClipGiver) { c.Method<&ClipGiver::Give>("Give"); }
using ls::test::TickLog;
LS_CLASS(TickLog) { c.Method<&TickLog::Tick>("Tick"); }
