// What a scene object and its components cost, and what making one costs: copies share their
// template's lists, and a figure made where one has gone before takes nothing from the heap.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "common/CountingNew.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/render/MaterialLibrary.h"
#include "runtime/scene/BlockPool.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/SharedList.h"

namespace ls::test {
namespace {

class Kit : public Behaviour {
public:
    SharedList<int> sizes;
    SharedList<ObjectRef> parts;  // points into its own tree
};
class Marker : public Behaviour {
public:
    int frames = 0;
    void Update() override { ++frames; }
};

// A figure as the population's are: a root with its look and its sensing volume below it.
GameObject* Figure(Scene& scene) {
    Scene::Construction scope(scene);
    GameObject* root = scene.CreateObject("Figure");
    GameObject* look = scene.CreateObject("Look", root);
    GameObject* sense = scene.CreateObject("Sense", root);
    Kit* kit = root->AddComponent<Kit>();
    kit->sizes = {1, 2, 3};
    kit->parts = {look->ref(), sense->ref()};
    root->AddComponent<Marker>();
    look->AddComponent<Marker>();
    sense->AddComponent<Marker>();
    return root;
}

void Frame(Scene& scene) {
    scene.RunFrame(1.0f / 60.0f);
    scene.EndFrame();
}

TEST(ObjectMemory, CopiesShareTheirTemplatesListsAndListsOfTheirOwnTreePointAtTheCopy) {
    Scene scene;
    GameObject* original = Figure(scene);
    GameObject* copy = scene.Clone(*original);
    const Kit& a = *original->GetComponent<Kit>();
    Kit& b = *copy->GetComponent<Kit>();
    EXPECT_TRUE(b.sizes.SharesWith(a.sizes));
    EXPECT_EQ(b.sizes.items(), (std::vector<int>{1, 2, 3}));
    // References into the copied tree are the copy's own, and the original's are untouched.
    ASSERT_EQ(b.parts.size(), 2u);
    EXPECT_EQ(b.parts[0].get(), copy->Find("Look"));
    EXPECT_EQ(b.parts[1].get(), copy->Find("Sense"));
    EXPECT_EQ(a.parts[0].get(), original->Find("Look"));
    // Assigning gives the copy a list of its own; the template keeps what it had.
    b.sizes = {7};
    EXPECT_FALSE(b.sizes.SharesWith(a.sizes));
    EXPECT_EQ(a.sizes.items(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b.sizes.items(), (std::vector<int>{7}));
    SharedList<int> none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.SharesWith(SharedList<int>()));
}

// New zombies and blood marks appear every frame of an outbreak: once one figure has gone, the
// next one's objects, components, lists and the scene's own entries take no call to the heap.
TEST(ObjectMemory, AFigureMadeWhereOneHasGoneAllocatesNothing) {
    if (!BlockPool::Pooling()) GTEST_SKIP() << "blocks come from the heap one by one under the sanitizer";
    Scene scene;
    GameObject* templateRoot = Figure(scene);
    templateRoot->SetActive(false);
    // A list pointing into the tree is each copy's own (the test above); the shared one stays.
    templateRoot->GetComponent<Kit>()->parts = {};
    std::vector<GameObject*> live;
    for (int i = 0; i < 8; ++i) live.push_back(scene.Clone(*templateRoot));
    live.back()->SetActive(true);
    Frame(scene);
    // Warm: a few figures go and come back the way the frames will do it.
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 4; ++k) {
            scene.Destroy(live[static_cast<size_t>(k)]);
            live[static_cast<size_t>(k)] = nullptr;
        }
        Frame(scene);
        for (int k = 0; k < 4; ++k) {
            live[static_cast<size_t>(k)] = scene.Clone(*templateRoot);
            live[static_cast<size_t>(k)]->SetActive(true);
        }
        Frame(scene);
    }
    const uint64_t before = HeapAllocations();
    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 4; ++k) scene.Destroy(live[static_cast<size_t>(k)]);
        Frame(scene);
        for (int k = 0; k < 4; ++k) {
            live[static_cast<size_t>(k)] = scene.Clone(*templateRoot);
            live[static_cast<size_t>(k)]->SetActive(true);
        }
        Frame(scene);
    }
    EXPECT_EQ(HeapAllocations() - before, 0u);
    // And they are live figures: their behaviours run.
    EXPECT_GE(live[0]->GetComponent<Marker>()->frames, 1);
    EXPECT_EQ(live[0]->Find("Sense")->GetComponent<Marker>()->frames, live[0]->GetComponent<Marker>()->frames);
}

// The shipped figures: copying a civilian's or a zombie's tree where one has gone asks the heap
// for exactly what its components' own copies ask for (their lists), and for nothing of the
// scene's: objects, components, their lists, handles and the scene's entries come from kept room.
TEST(ObjectMemory, CopyingAShippedFigureAsksTheHeapOnlyForWhatItsComponentsCopy) {
    if (!BlockPool::Pooling()) GTEST_SKIP() << "blocks come from the heap one by one under the sanitizer";
    Scene scene;
    scene.AddSystem(std::make_unique<AudioSystem>(scene));
    MaterialLibrary::Of(scene);
    DataLoader loader(scene, DataFolder(LS_SOURCE_DATA_DIR));
    loader.LoadLevelList();
    for (const char* path : {"templates/population/Civilian.json", "templates/population/Zombie.json"}) {
        SCOPED_TRACE(path);
        const Template* t = loader.LoadTemplate(path);
        ASSERT_TRUE(t && t->root());
        Scene& store = scene.templates();  // copies there run no hooks: only the copying counts
        auto copyAndDrop = [&] {
            store.Destroy(store.Clone(*t->root()));
            store.FlushDestroyed();
        };
        copyAndDrop();
        copyAndDrop();
        uint64_t components = 0;
        std::vector<const GameObject*> tree{t->root()};
        for (size_t i = 0; i < tree.size(); ++i) {
            for (const GameObject* c : tree[i]->children()) tree.push_back(c);
            for (const auto& c : tree[i]->components()) {
                const uint64_t before = HeapAllocations();
                std::unique_ptr<Behaviour> copy = c->descriptor().Clone(*c);
                components += HeapAllocations() - before;
            }
        }
        const uint64_t before = HeapAllocations();
        copyAndDrop();
        EXPECT_EQ(HeapAllocations() - before, components);
    }
}

// Blocks are handed out again once freed, never twice at once, and the pages go back to the heap
// once none of their blocks is used.
TEST(ObjectMemory, PoolBlocksAreReusedAndEmptyPagesGoBack) {
    if (!BlockPool::Pooling()) GTEST_SKIP() << "blocks come from the heap one by one under the sanitizer";
    // A size no other part of this program asks for.
    constexpr size_t kSize = 1000;
    BlockPool::Trim();
    const size_t pagesBefore = BlockPool::PageBytes();
    const size_t perPage = BlockPool::kPageBytes / BlockPool::BlockBytes(kSize);
    std::vector<void*> blocks;
    for (size_t i = 0; i < 3 * perPage; ++i) blocks.push_back(BlockPool::Allocate(kSize));
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(BlockPool::PageBytes() - pagesBefore, 3 * BlockPool::kPageBytes);
    void* freed = blocks[5];
    BlockPool::Free(freed, kSize);
    EXPECT_EQ(BlockPool::Allocate(kSize), freed);
    // All but one block free: that block's page stays, the others go; the kept block is whole.
    static_cast<char*>(blocks[1])[kSize - 1] = 42;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i != 1) BlockPool::Free(blocks[i], kSize);
    BlockPool::Trim();
    EXPECT_EQ(BlockPool::PageBytes() - pagesBefore, BlockPool::kPageBytes);
    EXPECT_EQ(static_cast<char*>(blocks[1])[kSize - 1], 42);
    void* again = BlockPool::Allocate(kSize);
    EXPECT_NE(again, blocks[1]);
    BlockPool::Free(again, kSize);
    BlockPool::Free(blocks[1], kSize);
    BlockPool::Trim();
    EXPECT_EQ(BlockPool::PageBytes(), pagesBefore);
}

}  // namespace
}  // namespace ls::test

using ls::test::Kit;
using ls::test::Marker;
LS_CLASS(Kit) {
    c.Field("sizes", &Kit::sizes);
    c.Field("parts", &Kit::parts);
}
LS_CLASS(Marker) {}
