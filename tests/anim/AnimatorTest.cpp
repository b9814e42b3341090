#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/anim/AnimationSystem.h"
#include "runtime/anim/Animator.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls::test {

// Writes its object's name when the animator's clip event reaches it.
class TickLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void Tick() { log->push_back(gameObject().name()); }
};

namespace {

using Log = std::vector<std::string>;

TEST(Animator, ParametersByNameAndByIdAreOneAndTheSame) {
    Scene scene;
    GameObject* o = scene.CreateObject("figure");
    Animator* a = o->AddComponent<Animator>();
    a->floats = {{"Side", 2.0f}};  // as level data gives it
    const NameId side = Names::Intern("Side"), forward = Names::Intern("Forward"), velocity = Names::Intern("Velocity");

    EXPECT_EQ(a->GetFloat(side), 2.0f);  // never set by id: found by its text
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
        EXPECT_EQ(a->floats[i].name, expect[i].name);
        EXPECT_EQ(a->GetFloat(expect[i].name), expect[i].value) << expect[i].name;
        EXPECT_EQ(a->GetFloat(Names::Intern(expect[i].name)), expect[i].value) << expect[i].name;
    }
    EXPECT_EQ(a->GetFloat(Names::Intern("Turn")), 0.0f);
    EXPECT_EQ(a->floats.size(), 3u);  // reading never adds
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

}  // namespace
}  // namespace ls::test

using ls::test::TickLog;
LS_CLASS(TickLog) { c.Method<&TickLog::Tick>("Tick"); }
