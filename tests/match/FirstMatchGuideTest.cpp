// The first match's guide: shown while the store does not say it was dismissed, dismissed for
// good with one key of our own, brought back by the help button without a write, and the store
// left exactly as it was in every other case.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchFixture.h"
#include "match/FirstMatchGuide.h"

namespace ls {
namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

// A level start on the fixture's store: the guide and its card.
struct GuideLevel {
    test::MatchFixture& f;
    FirstMatchGuide* guide = nullptr;
    GameObject* card = nullptr;
    explicit GuideLevel(test::MatchFixture& fixture) : f(fixture) {
        f.Build([this](test::MatchFixture& m) {
            card = m.Panel("GuideOverlay");
            guide = m.scene.CreateObject("HUD")->AddComponent<FirstMatchGuide>();
            guide->overlay = card;
        });
        f.Frame();
    }
};

// What the file holds: a store opened afresh on the same path.
Entries OnDisk(const test::MatchFixture& f) { return SettingsStore(f.store->path()).Entries(); }

TEST(FirstMatchGuide, ShownUntilDismissedThenRememberedAcrossLevels) {
    test::MatchFixture f;
    f.store->SetInt("GameLanguage", 2);
    ASSERT_TRUE(f.store->Save());
    const Entries before = OnDisk(f);
    {
        GuideLevel level(f);
        EXPECT_TRUE(level.guide->shown);
        EXPECT_TRUE(level.card->activeSelf());
        level.f.Frames(30);
        EXPECT_TRUE(level.card->activeSelf()) << "it waits for the player";
        EXPECT_EQ(OnDisk(f), before) << "showing the card writes nothing";
        level.guide->Dismiss();
        EXPECT_FALSE(level.card->activeSelf());
        EXPECT_FALSE(level.guide->shown);
    }
    Entries after = before;
    after.emplace_back("ls_GuideDismissed", 1);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(OnDisk(f), after) << "exactly one key of our own, saved at once";

    // The next level on the same store starts without the card.
    test::MatchFixture next;
    next.store = std::make_unique<SettingsStore>(f.store->path());
    next.scene.SetStore(next.store.get());
    GuideLevel again(next);
    EXPECT_FALSE(again.card->activeSelf());
    EXPECT_TRUE(again.guide->dismissed);
}

TEST(FirstMatchGuide, TheHelpButtonBringsItBackWithoutWriting) {
    test::MatchFixture f;
    f.store->SetInt("ls_GuideDismissed", 1);
    ASSERT_TRUE(f.store->Save());
    GuideLevel level(f);
    ASSERT_FALSE(level.card->activeSelf());
    const Entries before = OnDisk(f);
    level.guide->Show();
    EXPECT_TRUE(level.card->activeSelf());
    level.guide->Dismiss();
    EXPECT_FALSE(level.card->activeSelf());
    EXPECT_EQ(OnDisk(f), before);
}

TEST(FirstMatchGuide, TheEndOfTheMatchPutsItAwayWithoutWriting) {
    test::MatchFixture f;
    GuideLevel level(f);
    ASSERT_TRUE(level.card->activeSelf());
    f.game->StartGame();
    f.Frame();
    EXPECT_TRUE(level.card->activeSelf()) << "the start alone leaves it up";
    f.game->EndGame();
    f.Frame();
    EXPECT_FALSE(level.card->activeSelf());
    level.guide->Show();
    EXPECT_FALSE(level.card->activeSelf()) << "the help button does nothing over the end panel";
    EXPECT_FALSE(level.guide->dismissed);
    // The end of the match saves the totals; the guide adds nothing of its own.
    for (const auto& [key, value] : OnDisk(f)) EXPECT_NE(key, "ls_GuideDismissed");
}

TEST(FirstMatchGuide, AStoredZeroOrAClearedStoreShowsItAgain) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "progress cleared" : "stored 0");
        test::MatchFixture f;
        f.store->SetInt("ls_GuideDismissed", cleared ? 1 : 0);
        if (cleared) f.store->DeleteAll();
        ASSERT_TRUE(f.store->Save());
        GuideLevel level(f);
        EXPECT_TRUE(level.card->activeSelf());
    }
}

}  // namespace
}  // namespace ls
