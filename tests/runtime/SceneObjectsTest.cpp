#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestBehaviours.h"
#include "runtime/scene/ClassBuilder.h"

namespace ls::test {
namespace {

// Something components may be besides a behaviour; the class registry knows nothing of it.
class Wounded {
public:
    virtual ~Wounded() = default;
    int wounds = 0;
};

class Creature : public Behaviour {
public:
    int legs = 4;
};
// A second base ahead of the behaviour, so the interface sits at another address than the object.
class Biter : public Wounded, public Creature {};
class Other : public Behaviour {};

class ProbeSystem : public SceneSystem {};
class TallyingSystem : public ProbeSystem {};

// A level's build creates its objects in one batch and starts every behaviour in its first
// frame: the lists that held them all give that room back once frames create and start a few,
// so a scene built in one batch keeps no more than one built object by object, and objects
// created later still start.
TEST(SceneObjects, RoomForALevelsBuildIsGivenBackAfterIt) {
    constexpr int kCount = 20000;
    Scene oneBatch, oneByOne;
    {
        Scene::Construction scope(oneBatch);
        for (int i = 0; i < kCount; ++i) oneBatch.CreateObject("agent")->AddComponent<Counter>();
    }
    for (int i = 0; i < kCount; ++i) {
        Scene::Construction scope(oneByOne);
        oneByOne.CreateObject("agent")->AddComponent<Counter>();
    }
    size_t firstFrame[2] = {};
    Scene* scenes[2] = {&oneBatch, &oneByOne};
    for (int k = 0; k < 2; ++k) {
        scenes[k]->RunFrame(1.0f / 60.0f);
        scenes[k]->EndFrame();
        firstFrame[k] = scenes[k]->tableBytes();
        scenes[k]->RunFrame(1.0f / 60.0f);
        scenes[k]->EndFrame();
        EXPECT_LT(scenes[k]->tableBytes() + kCount * sizeof(void*), firstFrame[k]);
    }
    EXPECT_LE(oneBatch.tableBytes(), oneByOne.tableBytes() + 4096);
    Counter* late = nullptr;
    {
        Scene::Construction scope(oneBatch);
        late = oneBatch.CreateObject("late")->AddComponent<Counter>();
    }
    oneBatch.RunFrame(1.0f / 60.0f);
    oneBatch.EndFrame();
    EXPECT_EQ(late->frames, 1);
    EXPECT_EQ(oneBatch.FindAll<Counter>().size(), static_cast<size_t>(kCount + 1));
}

}  // namespace
}  // namespace ls::test

using ls::test::Biter;
using ls::test::Creature;
using ls::test::Other;
LS_CLASS(Creature) {}
LS_CLASS(Biter) { c.Base<Creature>(); }
LS_CLASS(Other) {}

namespace ls::test {
namespace {

TEST(SceneObjects, ComponentLookupsGiveTheSameAnswersAskedAgain) {
    Scene scene;
    GameObject* biter = scene.CreateObject("biter");
    GameObject* plain = scene.CreateObject("plain");
    biter->AddComponent<Other>();
    Biter* b = biter->AddComponent<Biter>();
    plain->AddComponent<Other>();
    Creature* c = plain->AddComponent<Creature>();
    // Twice each: the second answer comes from what the first one learnt about the class.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(biter->GetComponent<Biter>(), b);
        EXPECT_EQ(biter->GetComponent<Creature>(), static_cast<Creature*>(b));
        EXPECT_EQ(biter->GetComponent<Wounded>(), static_cast<Wounded*>(b));
        EXPECT_NE(static_cast<void*>(biter->GetComponent<Wounded>()), static_cast<void*>(biter->GetComponent<Creature>()));
        EXPECT_EQ(plain->GetComponent<Creature>(), c);
        EXPECT_EQ(plain->GetComponent<Biter>(), nullptr);
        EXPECT_EQ(plain->GetComponent<Wounded>(), nullptr);
        EXPECT_EQ(scene.CreateObject("empty")->GetComponent<Creature>(), nullptr);
        std::vector<Creature*> all;
        biter->GetComponentsInChildren(all);
        plain->GetComponentsInChildren(all);
        EXPECT_EQ(all, (std::vector<Creature*>{b, c}));
    }
}

TEST(SceneObjects, SystemsAreFoundByTheirOwnTypeAndByABase) {
    Scene scene;
    EXPECT_EQ(scene.system<ProbeSystem>(), nullptr);
    TallyingSystem* t = scene.AddSystem(std::make_unique<TallyingSystem>());
    EXPECT_EQ(scene.system<TallyingSystem>(), t);
    EXPECT_EQ(scene.system<ProbeSystem>(), t);  // added as the derived type, found through the base
    ProbeSystem* p = scene.AddSystem(std::make_unique<ProbeSystem>());
    EXPECT_EQ(scene.system<ProbeSystem>(), p);
    EXPECT_EQ(scene.system<TallyingSystem>(), t);
}

TEST(SceneObjects, CopiesShareTheirTemplatesNameTextAndLookupsByNameStillWork) {
    Scene scene;
    GameObject* original = scene.CreateObject("A rather long object name");
    scene.CreateObject("Sense child", original);
    GameObject* copy = scene.Clone(*original);
    EXPECT_EQ(copy->name(), "A rather long object name");
    EXPECT_EQ(copy->name().data(), original->name().data());  // one text for all copies
    EXPECT_EQ(copy->Find("Sense child"), copy->children()[0]);
    EXPECT_EQ(copy->Find("Sense child")->name().data(), original->children()[0]->name().data());
    EXPECT_EQ(copy->Find("no such child, never named"), nullptr);
    EXPECT_EQ(scene.FindByName("no object was ever called this"), nullptr);
    EXPECT_EQ(scene.FindByName("A rather long object name"), original);
    copy->SetName("renamed");
    EXPECT_EQ(scene.FindByName("renamed"), copy);
    EXPECT_EQ(original->name(), "A rather long object name");
}

// Destroying some objects of a crowd, few at a time or many at once: every lookup afterwards lists
// exactly the survivors, in creation order, whatever tags and late components they carry.
TEST(SceneObjects, LookupsAfterDestroysListTheSurvivorsInCreationOrder) {
    struct Case {
        const char* what;
        int count;
        std::vector<int> doomed;
    };
    const Case cases[] = {
        {"one in the middle", 200, {100}},
        {"first and last", 200, {0, 199}},
        {"a few scattered, with a parent and its child", 200, {3, 4, 50, 51, 52, 120}},
        {"most of them at once", 60, {0, 1, 2, 3, 5, 8, 13, 21, 22, 23, 24, 25, 34, 40, 41, 42, 43, 44, 55, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        std::vector<GameObject*> objects;
        for (int i = 0; i < c.count; ++i) {
            // Every fourth is a child of the one before; tags set after creation, some changed twice.
            GameObject* parent = i % 4 == 3 ? objects.back() : nullptr;
            GameObject* o = scene.CreateObject("o" + std::to_string(i), parent);
            o->SetTag(i % 3 == 0 ? "Zombie" : "Human");
            if (i % 7 == 0) o->SetTag("Zombie");
            o->AddComponent<Counter>();
            objects.push_back(o);
        }
        // Components added late to older objects come after newer ones in serial order.
        for (int i = c.count - 1; i >= 0; i -= 5) objects[static_cast<size_t>(i)]->AddComponent<Inert>();
        std::vector<bool> gone(static_cast<size_t>(c.count), false);
        for (int d : c.doomed) {
            scene.Destroy(objects[static_cast<size_t>(d)]);
            gone[static_cast<size_t>(d)] = true;
        }
        for (int i = 0; i < c.count; ++i)  // children go with their parents
            if (i % 4 == 3 && gone[static_cast<size_t>(i - 1)]) gone[static_cast<size_t>(i)] = true;
        std::vector<GameObject*> zombies, humans, all;
        std::vector<Counter*> counters;
        std::vector<Inert*> inerts;
        for (int i = 0; i < c.count; ++i) {
            if (gone[static_cast<size_t>(i)]) continue;
            GameObject* o = objects[static_cast<size_t>(i)];
            all.push_back(o);
            (o->CompareTag("Zombie") ? zombies : humans).push_back(o);
            counters.push_back(o->GetComponent<Counter>());
        }
        for (int i = c.count - 1; i >= 0; i -= 5)
            if (!gone[static_cast<size_t>(i)]) inerts.push_back(objects[static_cast<size_t>(i)]->GetComponent<Inert>());
        scene.FlushDestroyed();
        EXPECT_EQ(scene.AllObjects(), all);
        EXPECT_EQ(scene.FindWithTag("Zombie"), zombies);
        EXPECT_EQ(scene.FindWithTag("Human"), humans);
        EXPECT_EQ(scene.FindAll<Counter>(), counters);
        EXPECT_EQ(scene.FindAll<Inert>(), inerts);
        // The survivors still play: each counts the next frame.
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
        for (Counter* k : counters) EXPECT_EQ(k->frames, 1);
    }
}

// A level's build starts every behaviour in its first frame; the lists that held them all give
// that room back once frames start a few, and objects created later still start.
TEST(SceneObjects, ListsSizedForALevelsFirstFrameShrinkAfterIt) {
    Scene scene;
    {
        Scene::Construction scope(scene);
        for (int i = 0; i < 20000; ++i) scene.CreateObject("agent")->AddComponent<Counter>();
    }
    scene.RunFrame(1.0f / 60.0f);
    scene.EndFrame();
    const size_t peak = scene.tableBytes();
    scene.RunFrame(1.0f / 60.0f);
    scene.EndFrame();
    EXPECT_LT(scene.tableBytes() + 20000 * sizeof(void*), peak);
    Counter* late = nullptr;
    {
        Scene::Construction scope(scene);
        late = scene.CreateObject("late")->AddComponent<Counter>();
    }
    scene.RunFrame(1.0f / 60.0f);
    scene.EndFrame();
    EXPECT_EQ(late->frames, 1);
    EXPECT_EQ(scene.FindAll<Counter>().size(), 20001u);
}

}  // namespace
}  // namespace ls::test
