// The scene's own lists: handles over many pages of slots, the untagged objects that keep no tag
// list, and the objects' short child and component lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scene/BlockList.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls::test {
namespace {

// Counts destructor runs over all ListedPart objects. It is global, so a test that reads it must
// set it to zero first.
int gGone = 0;
class ListedPart : public Behaviour {
public:
    ~ListedPart() override { ++gGone; }
};
class ListedOther : public Behaviour {};

// One whole frame. The tests call it after Destroy and before they check that objects have left
// the scene's lists.
void Frame(Scene& scene) {
    scene.RunFrame(1.0f / 60.0f);
    scene.EndFrame();
}

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (const GameObject* o : objects) out.push_back(o->name());
    return out;
}

TEST(SceneLists, HandlesStayTrueAcrossPagesOfSlotsAndGoEmptyWithTheirObjects) {
    Scene scene;
    // Past the first few pages of slots, with every third freed and its slot given to a newcomer.
    std::vector<GameObject*> objects;
    std::vector<ObjectRef> refs;
    // Destroying every third of the 5000 objects frees 1667 slots (0, 3, ... 4998). The 2000
    // newcomers outnumber them, so there are enough to refill every freed slot and still need 333
    // more.
    for (int i = 0; i < 5000; ++i) {
        objects.push_back(scene.CreateObject("o" + std::to_string(i)));
        refs.push_back(objects.back()->ref());
    }
    for (size_t i = 0; i < objects.size(); i += 3) scene.Destroy(objects[i]);
    Frame(scene);
    std::vector<ObjectRef> newcomers;
    for (int i = 0; i < 2000; ++i) newcomers.push_back(scene.CreateObject("n" + std::to_string(i))->ref());
    for (size_t i = 0; i < refs.size(); ++i) {
        // A newcomer may now sit in the slot an old handle points to. The handle must still give
        // null, so the slot number alone cannot decide what it names.
        if (i % 3 == 0) EXPECT_EQ(refs[i].get(), nullptr) << i;
        else ASSERT_EQ(refs[i].get(), objects[i]) << i;
    }
    for (size_t i = 0; i < newcomers.size(); ++i) ASSERT_EQ(newcomers[i]->name(), "n" + std::to_string(i));
    // A handle to a slot never handed out names nothing.
    EXPECT_EQ(ObjectRef(&scene.objectTable(), 1u << 20, 1).get(), nullptr);
}

TEST(SceneLists, UntaggedObjectsAreFoundInCreationOrderAsTaggedOnesAre) {
    Scene scene;
    GameObject* a = scene.CreateObject("a");
    GameObject* b = scene.CreateObject("b");
    GameObject* c = scene.CreateObject("c");
    GameObject* d = scene.CreateObject("d");
    b->SetTag("Zombie");
    d->SetTag("Zombie");
    c->SetActive(false);
    // Only "a" is expected: b and d carry a tag, and c is untagged but inactive, which keeps it
    // out of the result.
    EXPECT_EQ(Names(scene.FindWithTag("Untagged")), (std::vector<std::string>{"a"}));
    // Back to no tag: found again in its place, and gone from its old tag's list.
    b->SetTag("Untagged");
    c->SetActive(true);
    EXPECT_EQ(Names(scene.FindWithTag("Untagged")), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Names(scene.FindWithTag("Zombie")), (std::vector<std::string>{"d"}));
    // Takes one object from each side, an untagged one and the last one tagged Zombie, so the
    // second lookup must cope with a tag that has nobody left.
    scene.Destroy(a);
    scene.Destroy(d);
    Frame(scene);
    EXPECT_EQ(Names(scene.FindWithTag("Untagged")), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(scene.FindWithTag("Zombie").empty());
}

TEST(SceneLists, ChildListsKeepTheirOrderThroughMovesAndDeaths) {
    Scene scene;
    GameObject* root = scene.CreateObject("root");
    for (const char* n : {"a", "b", "c", "d", "e"}) scene.CreateObject(n, root);
    auto order = [&] {
        std::vector<GameObject*> v(root->children().begin(), root->children().end());
        return Names(v);
    };
    // From a b c d e, moving e to index 1 gives a e b c d, and sending a to the end gives e b c d
    // a.
    root->Find("e")->SetSiblingIndex(1);
    root->Find("a")->SetAsLastSibling();
    EXPECT_EQ(order(), (std::vector<std::string>{"e", "b", "c", "d", "a"}));
    // Two children that are not neighbours, at indexes 2 and 0, go in the same frame. The
    // remaining three must close both gaps without changing places.
    scene.Destroy(root->Find("c"));
    scene.Destroy(root->Find("e"));
    Frame(scene);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "d", "a"}));
    // Unparenting takes effect at once: no frame runs before the order is read again, and the
    // index of "a" drops from 2 to 1.
    root->Find("d")->SetParent(nullptr);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(root->Find("a")->siblingIndex(), 1);
}

TEST(SceneLists, ComponentsAddedPastTheListsRoomAreAllKeptAndAllDestroyedWithTheObject) {
    Scene scene;
    gGone = 0;
    GameObject* o = scene.CreateObject("o");
    std::vector<Behaviour*> added;
    // The same class may be added repeatedly, and each call gives a separate component. The
    // pointers are kept to show that growth of the list neither moves nor reorders the behaviours.
    for (int i = 0; i < 9; ++i) added.push_back(o->AddComponent<ListedPart>());
    added.push_back(o->AddComponent<ListedOther>());
    ASSERT_EQ(o->components().size(), added.size());
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(o->components()[i].get(), added[i]);
    EXPECT_EQ(o->GetComponent<ListedOther>(), added.back());
    // A copy reserves its lists once and holds the same classes in the same order.
    GameObject* copy = scene.Clone(*o);
    ASSERT_EQ(copy->components().size(), added.size());
    EXPECT_NE(copy->GetComponent<ListedOther>(), nullptr);
    scene.Destroy(o);
    scene.Destroy(copy);
    Frame(scene);
    // Nine ListedPart on the original and nine on its copy make 18. ListedOther does not count
    // itself, and a component destroyed twice or left behind would change the total.
    EXPECT_EQ(gGone, 18);
}

TEST(SceneLists, BlockListEraseAndInsertKeepTheRestInOrder) {
    BlockList<int> list;
    for (int i = 0; i < 7; ++i) list.push_back(i);
    // The end of the range is exclusive, so this removes the elements at indexes 1 and 2. Each
    // call asks for begin() and end() afresh and never relies on an iterator from before a change.
    list.erase(list.begin() + 1, list.begin() + 3);  // 0 3 4 5 6
    list.insert(list.begin(), 9);                     // 9 0 3 4 5 6
    list.insert(list.end(), 8);                       // 9 0 3 4 5 6 8
    list.erase(list.end() - 1, list.end());           // 9 0 3 4 5 6
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{9, 0, 3, 4, 5, 6}));
    // An emptied list must stay usable: after one push, the first and last element are the same.
    list.erase(list.begin(), list.end());
    EXPECT_TRUE(list.empty());
    list.push_back(1);
    EXPECT_EQ(list.front(), 1);
    EXPECT_EQ(list.back(), 1);
}

}  // namespace
}  // namespace ls::test

using ls::test::ListedOther;
using ls::test::ListedPart;
LS_CLASS(ListedPart) {}
LS_CLASS(ListedOther) {}
