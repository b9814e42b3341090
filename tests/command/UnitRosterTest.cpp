/*
 * Checks how the roster turns an entry's kind, its object list, its countdown and the state of the
 * match into the look of its button. A test builds its own CommandFixture and roster, changes
 * entries, lists or the match, lets frames run and then compares button, extra image, radial and
 * text through LookOf and ExpectLook. The roster works frame by frame, so a change shows only
 * after the next f.Frame(). Destroyed objects take one frame more, because they go at the end of
 * the frame in which Destroy was called.
 */
#include <gtest/gtest.h>

#include "CommandFixture.h"

namespace ls::test {
namespace {

struct Look {
    bool interactable;
    bool extra;
    float fill;
    std::string text;
};

// Copies the text along with the flags, so a look taken now stays as it was when later frames
// change the entry.
Look LookOf(CommandFixture& f, int i) {
    Unit& u = f.entry(i);
    return {u.Unit_button->interactable, u.Unit_img_extra->activeSelf(), u.Unit_radial->fillAmount,
            u.Unit_text_extra->text};
}

// Uses EXPECT rather than ASSERT, so one run reports every part that differs, labelled with the
// entry's name and the moment. The fill gets a tolerance because it comes from float countdown
// arithmetic.
void ExpectLook(CommandFixture& f, int i, const Look& want, const char* when) {
    const Look got = LookOf(f, i);
    const std::string what = f.entry(i).Unit_name + " " + when;
    EXPECT_EQ(got.interactable, want.interactable) << what;
    EXPECT_EQ(got.extra, want.extra) << what;
    EXPECT_NEAR(got.fill, want.fill, 1e-4f) << what;
    EXPECT_EQ(got.text, want.text) << what;
}

// Fill 1 goes with a blocked button and 0 with a usable one; values between the two appear only
// while an entry is charging.
const Look kBlocked{false, false, 1.0f, ""};
const Look kReady{true, false, 0.0f, ""};
const Look kCommand{true, true, 0.0f, ""};

// Roster positions of the standard roster.
enum { kHeli, kSoldier, kSnipers, kHummer, kHazards, kMines, kC4, kAirStrike, kArtillery };

TEST(UnitRoster, CreationSetsSelectionRechargeAndAvailabilityFromTheStore) {
    CommandFixture f;
    f.store->SetInt("unit_UnitEnable1", 0);
    f.store->SetInt("unit_UnitEnable2", 5);
    f.BuildRoster([](CommandFixture& c) {
        c.units->GameUnits = {c.Entry("Helicopter", 1, 3.0f), c.Entry("Soldier", 2), c.Entry("Snipers", 1),
                              c.Entry("Hummer", 1)};
        // Both are off in the level data, so the stored 5 has to switch entry 2 on, while entry 3,
        // without a key, has to stay off.
        c.units->GameUnits[2].Unit_enabled = false;
        c.units->GameUnits[3].Unit_enabled = false;
        c.units->GameUnits[0].Unit_ready_on_start = true;
        c.units->UnitID = 3;
    });
    EXPECT_EQ(f.units->UnitID, -1);
    EXPECT_EQ(f.entry(0).Unit_time_reset, 3.0f);
    // Ready on start empties only the running countdown; the full 3 seconds stay in
    // Unit_time_reset for later uses.
    EXPECT_EQ(f.entry(0).Unit_time_reset_current, 0.0f);
    EXPECT_TRUE(f.entry(0).Unit_ready);
    EXPECT_FALSE(f.entry(1).Unit_enabled);
    EXPECT_FALSE(f.entry(1).Unit_button->gameObject().activeSelf());
    EXPECT_TRUE(f.entry(2).Unit_enabled) << "any stored value but 0 makes the kind available";
    EXPECT_FALSE(f.entry(3).Unit_enabled) << "no key: the level data stands";
    EXPECT_FALSE(f.entry(3).Unit_button->gameObject().activeSelf());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.entry(i).Unit_select->enabled());
    // Entries 0 and 2 count; entry 1 was switched off by the stored 0 and entry 3 by the level
    // data.
    EXPECT_EQ(f.units->GetActiveUnitsCount(), 2);
}

TEST(UnitRoster, LooksPerKindBeforeAndAfterTheStart) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.Frame(0.1f);
    ExpectLook(f, kHeli, kBlocked, "before");
    ExpectLook(f, kSoldier, kReady, "before");
    ExpectLook(f, kSnipers, kReady, "before");
    ExpectLook(f, kHummer, kReady, "before");
    ExpectLook(f, kHazards, kBlocked, "before");
    ExpectLook(f, kMines, {true, false, 0.0f, "3"}, "before");
    ExpectLook(f, kC4, {true, false, 0.0f, "4"}, "before");
    ExpectLook(f, kAirStrike, kBlocked, "before");
    ExpectLook(f, kArtillery, kBlocked, "before");
    EXPECT_TRUE(f.entry(kMines).Unit_ready);
    EXPECT_FALSE(f.entry(kHeli).Unit_ready);

    f.game->StartGame();
    f.Frame(0.25f);  // 0.25 s of recharge
    // The fill is the share of the wait still ahead: 2 - 0.25 leaves 1.75 of 2 seconds, or 0.875.
    // The 0.1 s frame before the start took nothing off, so countdowns run only once the match
    // does.
    ExpectLook(f, kHeli, {false, false, 1.75f / 2.0f, ""}, "after, charging");
    ExpectLook(f, kSoldier, kBlocked, "after, no soldier alive");
    ExpectLook(f, kHazards, {false, false, 0.75f, ""}, "after, charging");
    ExpectLook(f, kMines, kBlocked, "after");
    ExpectLook(f, kC4, kBlocked, "after, no charges");
    ExpectLook(f, kArtillery, {false, false, 0.75f, ""}, "after, charging");

    f.Frames(12, 0.25f);  // every countdown has run out
    ExpectLook(f, kHeli, kReady, "after the recharge");
    ExpectLook(f, kArtillery, kReady, "after the recharge");
    ExpectLook(f, kHazards, kReady, "after the recharge");
    EXPECT_TRUE(f.entry(kHeli).Unit_ready);
    // The countdown is full again while the radial shows 0, so a ready entry's fill no longer
    // follows the countdown.
    EXPECT_FLOAT_EQ(f.entry(kHeli).Unit_time_reset_current, 2.0f) << "reloaded for the next use";

    GameObject* soldier = f.scene.CreateObject("soldier");
    f.units->Soldiers.push_back(soldier);
    f.Frame();
    ExpectLook(f, kSoldier, kCommand, "after, a soldier alive");
    EXPECT_TRUE(f.entry(kSoldier).Unit_ready);
    f.scene.Destroy(soldier);
    // The first frame ends with the soldier's destruction, and the second finds him gone and
    // blocks the entry.
    f.Frames(2);
    ExpectLook(f, kSoldier, kBlocked, "after, the last soldier gone");
}

TEST(UnitRoster, MinesCountDownToBlockedAndAreBlockedOnceTheMatchRuns) {
    CommandFixture f;
    f.BuildStandardRoster();
    std::vector<std::string> counts;
    for (int placed = 0; placed < 4; ++placed) {
        f.Frame();
        counts.push_back(LookOf(f, kMines).interactable ? LookOf(f, kMines).text : "Blocked");
        // Added after the look is read, so each pass sees exactly `placed` mines: the limit of 3
        // less 0, 1, 2 and 3.
        if (placed < 3) f.entry(kMines).Unit_object_list.push_back(f.scene.CreateObject("mine"));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "Blocked"}));
    // The number left is worked out from the list's size each time, so taking one mine off the
    // list frees a place again.
    f.entry(kMines).Unit_object_list.pop_back();
    f.Frame();
    EXPECT_EQ(LookOf(f, kMines).text, "1");
    f.game->StartGame();
    f.Frame();
    ExpectLook(f, kMines, kBlocked, "after the start with one left");
}

TEST(UnitRoster, AnUnknownNameKeepsItsLookAndIsNeverMadeReady) {
    CommandFixture f;
    f.BuildRoster([](CommandFixture& c) { c.units->GameUnits = {c.Entry("Ghost", 3, 1.0f)}; });
    // No known look has this fill or text, so any write to the entry by the roster would show.
    f.entry(0).Unit_radial->SetFillAmount(0.3f);
    f.entry(0).Unit_text_extra->SetText("as in the data");
    GameObject* gone = f.scene.CreateObject("gone");
    f.entry(0).Unit_object_list.push_back(gone);
    f.scene.Destroy(gone);
    f.Frames(3);
    f.game->StartGame();
    // Ten seconds, far beyond the entry's 1 second of recharge, so the wait cannot be what keeps
    // it from being ready.
    f.Frames(100, 0.1f);
    ExpectLook(f, 0, {true, true, 0.3f, "as in the data"}, "unknown");
    EXPECT_FALSE(f.entry(0).Unit_ready);
    EXPECT_TRUE(f.entry(0).Unit_object_list.empty()) << "its list is still pruned";
}

TEST(UnitRoster, CountedKindsBlockAtTheirLimitBeforeTheStart) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.entry(kSoldier).Unit_object_list = {f.scene.CreateObject("s1"), f.scene.CreateObject("s2")};
    f.Frame();
    ExpectLook(f, kSoldier, kBlocked, "at its limit");
    EXPECT_TRUE(f.entry(kSoldier).Unit_is_used);
    // Being at the limit shows in Unit_is_used, not in Unit_ready: an entry can be ready and still
    // blocked.
    EXPECT_TRUE(f.entry(kSoldier).Unit_ready);
}

TEST(UnitRoster, HazardsAreUsedOncePerLevel) {
    CommandFixture f;
    f.BuildStandardRoster();
    f.game->StartGame();
    f.Frame();
    // Set by hand to skip the recharge, as if the player could already call the squad.
    f.entry(kHazards).Unit_ready = true;
    f.entry(kHazards).Unit_object_list.push_back(f.scene.CreateObject("squad"));
    f.Frame();
    EXPECT_TRUE(f.entry(kHazards).Unit_is_used);
    // The frame that finds the squad sets Unit_is_used but still shows the old look; the flag
    // takes effect on the button one frame later.
    ExpectLook(f, kHazards, kReady, "the frame that sees the squad");
    f.Frame();
    ExpectLook(f, kHazards, kBlocked, "for the rest of the level");
}

TEST(UnitRoster, DisabledEntriesAreSkipped) {
    CommandFixture f;
    f.BuildRoster([](CommandFixture& c) {
        c.units->GameUnits = {c.Entry("Mines", 3)};
        c.units->GameUnits[0].Unit_enabled = false;
    });
    f.Frames(2);
    // An enabled Mines entry would show "3" and be ready here, even before the start.
    EXPECT_EQ(f.entry(0).Unit_text_extra->text, "");
    EXPECT_FALSE(f.entry(0).Unit_ready);
}

TEST(UnitRoster, PurgeDropsGoneObjectsButLooksAtTheOneAfterARemovalNextFrame) {
    CommandFixture f;
    f.BuildStandardRoster();
    GameObject* a = f.scene.CreateObject("a");
    GameObject* b = f.scene.CreateObject("b");
    GameObject* c = f.scene.CreateObject("c");
    f.units->Zombies = {a, b, c};
    f.units->Hummers = {a};
    f.scene.Destroy(a);
    f.scene.Destroy(b);
    f.Frame();  // destroyed at the end of this frame
    f.Frame();
    // Taking a out moves b into its place while the pass goes on to the next position, which now
    // holds c. That leaves {b, c}, and the following frame removes b.
    EXPECT_EQ(f.units->Zombies.size(), 2u) << "b directly follows a and waits a frame";
    f.Frame();
    ASSERT_EQ(f.units->Zombies.size(), 1u);
    EXPECT_EQ(f.units->Zombies[0], c);
    // The same destroyed a stays in this list, so code that walks Hummers cannot count on the
    // purge to drop gone objects.
    EXPECT_EQ(f.units->Hummers.size(), 1u) << "vehicles leave their list themselves";
}

}  // namespace
}  // namespace ls::test
