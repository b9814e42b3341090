/*
 * Checks how a tap becomes a placed unit, a removal or a refusal, and what selecting a kind sets
 * off for the charges and the helicopter. A test builds the standard roster, selects a kind and
 * taps through Down, Move and Up, which run one frame each; the outcome is read from the console
 * and the roster entry. Refusals further down the chain are reached by passing PlaceUnit a
 * hand-made hit. Counts and button states are refreshed by a roster step inside the frame, so
 * checks on them first run another frame.
 */
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "TestUnits.h"
#include "support/UnitHelicopter.h"

namespace ls::test {
namespace {

// Positions in the list that BuildStandardRoster fills, so kMines is 5. entry() and UnitSelect
// take them as indexes, so a change to the roster's order has to be made here too.
enum { kHeli, kSoldier, kSnipers, kHummer, kHazards, kMines, kC4, kAirStrike, kArtillery };

// Screen pixel over world (x, z).
Vec2 Over(float x, float z) { return {x * 100.0f, z * 100.0f}; }

TEST(Placement, TapWithNothingSelected) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.Tap(500, 500);
    // The whole log is compared, which also fixes the order: the touch lines come first and the
    // refusal follows the release.
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{"TouchDown", "TouchHold", "TouchUp", "error - no such unit id"}));
}

TEST(Placement, APressThatMovesMoreThanTenPixelsIsADragForGood) {
    struct Case {
        float dx;
        bool back;  // returns to the start before the release
        const char* last;
    };
    // The limit itself still counts as a tap: 10 pixels places, 11 does not. The third row
    // releases exactly where it pressed and is still refused, so comparing the release point with
    // the start would not be enough.
    const Case cases[] = {
        {10.0f, false, "placed unit Mines"},
        {11.0f, false, "error - enablePlacement = false"},
        {11.0f, true, "error - enablePlacement = false"},
    };
    for (const Case& c : cases) {
        CommandFixture f;
        f.BuildStandardRoster();
        f.units->UnitSelect(kMines);
        f.Down(500, 500);
        f.Move(500 + c.dx, 500);
        if (c.back) f.Move(500, 500);
        const float x = c.back ? 500.0f : 500.0f + c.dx;
        f.Up(x, 500);
        EXPECT_EQ(f.LastLine(), c.last) << c.dx << (c.back ? " and back" : "");
        // The start point stays at the press through moves and release, in pixels with z at 0.
        EXPECT_EQ(f.units->touchStartPos, Vec3(500.0f, 500.0f, 0.0f));
    }
}

TEST(Placement, EarlyRefusalsSkipTheRosterStepInThatFrame) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.game->StartGame();
    f.Frame(0.25f);
    const float before = f.entry(kArtillery).Unit_time_reset_current;
    f.Down(500, 500);
    f.Move(600, 500);
    const float held = f.entry(kArtillery).Unit_time_reset_current;
    EXPECT_LT(held, before);
    // Released by hand because Up() runs a frame of the default length. With a quarter of a
    // second, a countdown that wrongly ran in this frame would show clearly in the comparison
    // below.
    f.scene.input().SetMousePosition({600, 500});
    f.scene.input().ReleaseMouse();
    f.Frame(0.25f);
    EXPECT_EQ(f.LastLine(), "error - enablePlacement = false");
    EXPECT_FLOAT_EQ(f.entry(kArtillery).Unit_time_reset_current, held) << "no countdown in the frame of the refusal";
}

TEST(Placement, PlacesAtTheCursorAndRecordsTemplateZeroOnly) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.units->UnitSelect(kSoldier);
    EXPECT_EQ(f.LastLine(), "unit selected Soldier");
    EXPECT_TRUE(f.entry(kSoldier).Unit_select->enabled());
    // World (3, 4) is pixel (300, 400); the placed unit and the cursor must both come back to x =
    // 3.
    const Vec2 p = Over(3.0f, 4.0f);
    f.Tap(p.x, p.y);
    EXPECT_EQ(f.LastLine(), "placed unit Soldier");
    ASSERT_EQ(f.entry(kSoldier).Unit_object_list.size(), 1u);
    GameObject* placed = f.entry(kSoldier).Unit_object_list[0].get();
    EXPECT_NEAR(placed->position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(placed->position().z, 4.0f, 1e-3f);
    EXPECT_NEAR(f.cursorObject->position().x, 3.0f, 1e-3f);

    // Once the match runs, a live soldier makes the button Command and the second template is
    // placed without being recorded.
    f.units->Soldiers.push_back(placed);
    f.game->StartGame();
    f.Frame();
    const Vec2 q = Over(6.0f, 2.0f);
    f.Tap(q.x, q.y);
    EXPECT_EQ(f.LastLine(), "placed unit Soldier");
    EXPECT_EQ(f.entry(kSoldier).Unit_object_list.size(), 1u);
    // Entry() names its templates by index, so finding Soldier1 proves that the second template
    // was placed, while the list above still holds just the first soldier.
    EXPECT_NE(f.scene.FindByName("Soldier1"), nullptr);
    f.Frame();
    EXPECT_TRUE(f.entry(kSoldier).Unit_img_extra->activeSelf());
}

TEST(Placement, TappingAPlacedMineRemovesItAndTheCountGoesBackUp) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.units->UnitSelect(kMines);
    const Vec2 p = Over(5.0f, 5.0f);
    f.Tap(p.x, p.y);
    f.Frame();
    // At most three mines, one of them down: the roster step writes 3 - 1 = 2.
    EXPECT_EQ(f.entry(kMines).Unit_text_extra->text, "2");
    GameObject* mine = f.entry(kMines).Unit_object_list.at(0).get();
    f.Tap(p.x, p.y);
    EXPECT_EQ(f.LastLine(), "remove unit Mines");
    EXPECT_TRUE(f.entry(kMines).Unit_object_list.empty());
    EXPECT_EQ(f.scene.FindByName("Mines0"), nullptr);
    (void)mine;
    EXPECT_EQ(f.entry(kMines).Unit_text_extra->text, "2") << "the removal frame skips the roster step";
    f.Frame();
    EXPECT_EQ(f.entry(kMines).Unit_text_extra->text, "3");
}

TEST(Placement, RefusalsBeforePlaceUnit) {
    CommandFixture f;
    f.BuildStandardRoster();
    // The boxes reach up to y = 0.1 and the ground ends at y = 0, so a ray from straight above
    // meets the box first.
    f.Box("Lake", "Water", {2.0f, 0.0f, 2.0f}, {1.0f, 0.2f, 1.0f}, 4);
    f.Box("Edge", "LevelBorder", {8.0f, 0.0f, 2.0f}, {1.0f, 0.2f, 1.0f});
    f.Box("Sign", "UI", {12.0f, 0.0f, 2.0f}, {1.0f, 0.2f, 1.0f}, 5);

    // With nothing selected the restricted surfaces answer first.
    const std::pair<float, const char*> surfaces[] = {
        {2.0f, "error - restricted tag Water"}, {8.0f, "error - restricted tag LevelBorder"}, {12.0f, "error - restricted tag UI"}};
    for (const auto& [x, line] : surfaces) {
        const Vec2 p = Over(x, 2.0f);
        f.Tap(p.x, p.y);
        EXPECT_EQ(f.LastLine(), line);
    }

    // The interface blocks placing.
    f.units->SetEnablePlacementUI(false);
    // Still nothing selected, and pixel (500, 500) is open ground, so this refusal is shown to
    // come before the one for a missing unit id.
    f.Tap(500, 500);
    EXPECT_EQ(f.LastLine(), "error - enablePlacementUI = false");
    f.units->SetEnablePlacementUI(true);

    // The placement ray sees only the layers of the mask.
    f.units->layermaskSelect = LayerMask::Of(kPlacedLayer);
    // The ground is on layer 0 and no unit has been placed on the mask's layer, so the ray finds
    // nothing.
    f.Tap(500, 500);
    EXPECT_EQ(f.LastLine(), "error - camera ray error");
}

TEST(Placement, PlaceUnitRefusalsInOrder) {
    CommandFixture f;
    f.BuildStandardRoster();
    GameObject* zombie = f.Box("Zombie", "Zombie", {4.0f, 0.5f, 4.0f}, {0.4f, 1.0f, 0.4f}, 9);
    GameObject* civilian = f.Box("Civilian", "Human", {10.0f, 0.5f, 4.0f}, {0.4f, 1.0f, 0.4f}, 9);
    GameObject* border = f.Box("Border", "LevelBorder", {14.0f, 0.5f, 4.0f}, {0.4f, 1.0f, 0.4f});
    f.Frame();

    // Builds the hit by hand so that point and object can disagree, for example a zombie reported
    // at a place where it does not stand. That separates the test of the surroundings from the
    // test of the object hit.
    auto hitAt = [&](const Vec3& point, GameObject* object) {
        RaycastHit hit;
        hit.point = point;
        hit.gameObject = object;
        hit.collider = object ? object->GetComponent<Collider>() : nullptr;
        return hit;
    };
    auto place = [&](int32_t unit, const RaycastHit& hit) {
        f.units->PlaceUnit(unit, hit);
        return f.console->lastMessage;
    };

    // The roster has nine entries, so -1 and 9 are the first ids outside the valid range 0 to 8.
    EXPECT_EQ(place(-1, hitAt({1, 0, 1}, f.ground)), "error - no such unit id");
    EXPECT_EQ(place(9, hitAt({1, 0, 1}, f.ground)), "error - no such unit id");
    f.entry(kSoldier).Unit_is_used = true;
    EXPECT_EQ(place(kSoldier, hitAt({1, 0, 1}, f.ground)), "error - unit is used");
    EXPECT_EQ(place(kHeli, hitAt({1, 0, 1}, f.ground)), "error - unit is not ready");

    // A zombie near the point: no space, and a cross over the cursor.
    f.entry(kMines).Unit_ready = true;
    f.cursorObject->SetPosition({4.2f, 0.0f, 4.0f});
    EXPECT_EQ(place(kMines, hitAt({4.2f, 0, 4.0f}, f.ground)), "error - no space for unit");
    GameObject* cross = f.scene.FindByName("Cross");
    ASSERT_NE(cross, nullptr);
    // The cross stands half a unit above the cursor, which was put at y = 0.
    EXPECT_NEAR(cross->position().y, 0.5f, 1e-4f);
    EXPECT_TRUE(f.entry(kMines).Unit_ready) << "a refusal changes nothing else";

    // Tapping a civilian puts it in the sphere too: the second tag refuses for space.
    f.console->AddMessage("-");
    EXPECT_EQ(place(kMines, hitAt({10.0f, 1.0f, 4.0f}, civilian)), "error - no space for unit");

    // A restricted object that the sphere does not collect refuses the place itself.
    f.entry(kMines).Unit_need_space_radius = 0.1f;
    // The zombie really stands at (4, 4), far outside a sphere of 0.1 around (7, 7), so the tag of
    // the hit object is what refuses. The cursor is still beside the zombie, which shows that the
    // sphere is centred on the hit point and not on the cursor.
    EXPECT_EQ(place(kMines, hitAt({7.0f, 0.0f, 7.0f}, zombie)), "error - unit restricted place");

    // Border colliders never fail the space test; a direct hit on one is a restricted place.
    f.entry(kMines).Unit_need_space_radius = 2.0f;
    f.cursorObject->SetPosition({13.0f, 0.0f, 4.0f});
    // The border's near face is at x = 13.8, well inside the radius of 2, yet the mine is placed.
    // The civilian's nearest face, at x = 10.2, is 2.8 away and does not interfere.
    EXPECT_EQ(place(kMines, hitAt({13.0f, 0.0f, 4.0f}, f.ground)), "placed unit Mines");
    f.entry(kMines).Unit_ready = true;
    EXPECT_EQ(place(kMines, hitAt({14.0f, 1.0f, 4.0f}, border)), "error - unit restricted place");

    // No restricted tags: no tests at all.
    f.entry(kArtillery).Unit_ready = true;
    f.entry(kArtillery).Unit_restricted_tags.clear();
    EXPECT_EQ(place(kArtillery, hitAt({4.0f, 1.0f, 4.0f}, zombie)), "placed unit Artillery");
}

TEST(Placement, SelectionHighlightsOneEntryAndAnOutOfRangeIdSelectsNothing) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.units->UnitSelect(kMines);
    f.units->UnitSelect(kC4);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(f.entry(i).Unit_select->enabled(), i == kC4) << i;
    f.units->UnitSelect(42);
    // The id is stored as given, neither clamped nor reset; the refusal comes later, when the tap
    // below tries to place.
    EXPECT_EQ(f.units->UnitID, 42);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(f.entry(i).Unit_select->enabled()) << i;
    f.Tap(500, 500);
    EXPECT_EQ(f.LastLine(), "error - no such unit id");
}

// Starts each test in a running match with four recorded charges. The charges share one list, to
// which each adds the scene time at which it goes off, so the list shows both order and spacing.
class C4Test : public ::testing::Test {
protected:
    CommandFixture f;
    std::vector<double> explosions;

    void SetUp() override {
        f.BuildStandardRoster();
        // Charges as the roster would record them, each with a stand-in for the charge behaviour.
        for (int i = 0; i < 4; ++i) {
            GameObject* charge = f.scene.CreateObject("charge" + std::to_string(i));
            charge->AddComponent<TestCharge>()->explosions = &explosions;
            f.entry(kC4).Unit_object_list.push_back(charge);
        }
        // The match has to be running before C4 is selected, since selecting it earlier sets
        // nothing off, as NotBeforeTheStart checks.
        f.game->StartGame();
        f.Frame(0.1f);
    }
};

TEST_F(C4Test, ChargesGoOffOneByOneEveryHalfSecondOncePerLevel) {
    const double t = f.scene.time().time;
    f.units->UnitSelect(kC4);
    EXPECT_TRUE(f.entry(kC4).Unit_is_used);
    // After 0.7 seconds the first charge is gone and three are waiting, so the second selection
    // falls in the middle of the sequence and must neither restart nor hurry it.
    f.Frames(7, 0.1f);
    f.units->UnitSelect(kC4);  // only selects
    EXPECT_EQ(f.LastLine(), "unit selected C4");
    f.Frames(20, 0.1f);
    ASSERT_EQ(explosions.size(), 4u);
    // Due at 0.5, 1.0, 1.5 and 2.0 seconds after the selection. The tolerance is about half a
    // frame of 0.1, so a charge that is one whole frame late fails.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(explosions[i] - t, 0.5 * static_cast<double>(i + 1), 0.051) << i;
    EXPECT_TRUE(f.entry(kC4).Unit_object_list.empty());

    // More charges later are never detonated again in this level.
    f.entry(kC4).Unit_object_list.push_back(f.scene.CreateObject("late"));
    f.units->UnitSelect(kC4);
    f.Frames(20, 0.1f);
    EXPECT_EQ(explosions.size(), 4u);
}

TEST_F(C4Test, PauseFreezesTheSequence) {
    f.units->UnitSelect(kC4);
    // Stops at 0.6 seconds, between the first charge at 0.5 and the second at 1.0.
    f.Frames(6, 0.1f);
    ASSERT_EQ(explosions.size(), 1u);
    f.game->ShowMenu();
    f.Frames(50, 0.1f);
    EXPECT_EQ(explosions.size(), 1u);
    f.game->HideMenu();
    // The five seconds in the menu do not count: 0.6 + 0.5 = 1.1 seconds of play, enough for the
    // second charge but not for the third at 1.5.
    f.Frames(5, 0.1f);
    EXPECT_EQ(explosions.size(), 2u);
}

TEST_F(C4Test, NotBeforeTheStart) {
    // Uses a fixture of its own because SetUp has already started the match in f.
    CommandFixture g;
    g.BuildStandardRoster();
    g.entry(kC4).Unit_object_list.push_back(g.scene.CreateObject("charge"));
    g.units->UnitSelect(kC4);
    EXPECT_FALSE(g.entry(kC4).Unit_is_used);
}

TEST(Helicopter, ItsButtonSendsAWaitingHelicopterAwayAndOnlySelectsOtherwise) {
    CommandFixture f;
    f.BuildStandardRoster();
    UnitHelicopter* h = nullptr;
    {
        // The scope ends after the animator is assigned and the helicopter recorded, so both are
        // in place before the match starts.
        Scene::Construction scope(f.scene);
        GameObject* heli = f.scene.CreateObject("heli");
        h = heli->AddComponent<UnitHelicopter>();
        h->animator = heli->AddComponent<Animator>();
        f.entry(kHeli).Unit_object_list.push_back(heli);
    }
    f.game->StartGame();
    f.Frame();

    f.units->UnitSelect(kHeli);  // flying in: the button only selects the kind
    EXPECT_EQ(h->heliState, UnitHelicopter::kApproaching);
    // The button's state is written by the roster step, so a frame has to pass before it can be
    // checked; the same goes for the frames below.
    f.Frame();
    EXPECT_FALSE(f.entry(kHeli).Unit_button->interactable);

    h->SetEvacZone();  // when it comes is the helicopter's own business
    h->HeliCargoHumans = 2;
    f.Frame();
    EXPECT_TRUE(f.entry(kHeli).Unit_button->interactable);
    EXPECT_TRUE(f.entry(kHeli).Unit_img_extra->activeSelf());
    EXPECT_TRUE(f.entry(kHeli).Unit_is_used);
    f.units->UnitSelect(kHeli);
    EXPECT_EQ(h->heliState, UnitHelicopter::kLeaving);
    EXPECT_TRUE(h->animator->IsTriggerSet("FlyOut"));
    // No frame has run since the selection, so UnitSelect itself credits the two people on board.
    EXPECT_EQ(f.game->HumanSaved, 2);
    f.Frame();
    EXPECT_FALSE(f.entry(kHeli).Unit_button->interactable);
    f.units->UnitSelect(kHeli);  // already leaving: nothing is counted twice
    EXPECT_EQ(f.game->HumanSaved, 2);
}

}  // namespace
}  // namespace ls::test
