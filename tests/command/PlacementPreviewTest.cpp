#include <string>

#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "command/PlacementPreview.h"
#include "runtime/render/SpriteRenderer.h"

namespace ls::test {
namespace {

enum { kHeli, kSoldier, kSnipers, kHummer, kHazards, kMines, kC4, kAirStrike, kArtillery };

Vec2 Over(float x, float z) { return {x * 100.0f, z * 100.0f}; }

// The standard roster over a small street: a roof, a pond, the border, a civilian, and the
// preview with its three ground pictures.
struct PreviewFixture : CommandFixture {
    PlacementPreview* preview = nullptr;
    SpriteRenderer* footprint = nullptr;

    PreviewFixture() {
        BuildStandardRoster();
        entry(kHummer).Unit_restricted_tags.push_back("RoofTop");
        Box("Roof", "RoofTop", {3.0f, 1.0f, 8.0f}, {2.0f, 2.0f, 2.0f}, 12);
        Box("Pond", "Water", {8.0f, 0.0f, 8.0f}, {2.0f, 0.2f, 2.0f}, 4);
        Box("Border", "LevelBorder", {13.0f, 0.5f, 8.0f}, {2.0f, 1.0f, 2.0f});
        Box("Civilian", "Human", {16.0f, 0.9f, 3.0f}, {0.4f, 1.8f, 0.4f}, 9);
        Scene::Construction scope(scene);
        GameObject* root = scene.CreateObject("PlacementPreview");
        preview = root->AddComponent<PlacementPreview>();
        auto piece = [&](const char* name, const char* sprite) {
            GameObject* o = scene.CreateObject(name, root);
            o->AddComponent<SpriteRenderer>()->sprite = sprite;
            return o;
        };
        preview->footprint = piece("Footprint", "circle");
        preview->reach = piece("Reach", "ring");
        preview->area = piece("Area", "sector");
        footprint = preview->footprint.get()->GetComponent<SpriteRenderer>();
    }
    void Hover(float x, float z) { Move(Over(x, z).x, Over(x, z).y); }
};

TEST(PlacementPreview, ColourFollowsWhatATapThereWouldDo) {
    struct Case {
        const char* what;
        int kind;
        Vec2 at;  // world x, z
        const char* result;
        bool placed;  // a tap there then places
    };
    const Case cases[] = {
        {"free road", kSoldier, {2, 2}, "Place", true},
        {"a roof, where soldiers may stand", kSoldier, {3, 8}, "Place", true},
        {"a roof, where the vehicle may not", kHummer, {3, 8}, "NoSpace", false},
        {"water", kMines, {8, 8}, "RestrictedSurface", false},
        {"the map's border", kMines, {13, 8}, "RestrictedSurface", false},
        {"beside a civilian", kMines, {16.3f, 3}, "NoSpace", false},
        {"a kind that must recharge", kHeli, {2, 2}, "NotReady", false},
    };
    for (const Case& c : cases) {
        PreviewFixture f;
        f.Frame();
        f.units->UnitSelect(c.kind);
        f.Hover(c.at.x, c.at.y);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(f.preview->shown);
        EXPECT_EQ(f.preview->result, c.result);
        EXPECT_EQ(f.footprint->color, c.placed ? f.preview->colorPlace : f.preview->colorRefused);
        EXPECT_NEAR(f.preview->gameObject().position().x, c.at.x, 1e-3f);
        // The preview and the tap judge alike.
        const size_t before = f.entry(c.kind).Unit_object_list.size();
        f.Tap(Over(c.at.x, c.at.y).x, Over(c.at.x, c.at.y).y);
        EXPECT_EQ(f.entry(c.kind).Unit_object_list.size(), before + (c.placed ? 1 : 0)) << f.console->lastMessage;
    }
}

TEST(PlacementPreview, AKindWithNoneLeftAPlacedUnitAndNothingUnderThePointer) {
    PreviewFixture f;
    f.Frame();
    f.entry(kMines).Unit_max_value = 1;
    f.units->UnitSelect(kMines);
    f.Tap(Over(2, 2).x, Over(2, 2).y);
    ASSERT_EQ(f.entry(kMines).Unit_object_list.size(), 1u);
    f.Frame();

    // The only mine is down: anywhere else is refused, the mine itself would be taken back.
    f.Hover(5, 2);
    EXPECT_EQ(f.preview->result, "NotReady");
    EXPECT_EQ(f.footprint->color, f.preview->colorRefused);
    f.Hover(2, 2);
    EXPECT_EQ(f.preview->result, "Remove");
    EXPECT_EQ(f.footprint->color, f.preview->colorRemove);

    // Off the ground the cursor stays put and there is nothing to show; nor with no kind selected
    // or while the interface blocks placing.
    f.Hover(30, 30);
    EXPECT_FALSE(f.preview->shown);
    EXPECT_FALSE(f.preview->footprint.get()->activeSelf());
    f.units->SetEnablePlacementUI(false);
    f.Hover(5, 2);
    EXPECT_FALSE(f.preview->shown);
    f.units->SetEnablePlacementUI(true);
    f.units->UnitID = -1;
    f.Hover(5, 2);
    EXPECT_FALSE(f.preview->shown);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
}  // namespace ls::test
