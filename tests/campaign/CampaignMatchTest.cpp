// The campaign's match-side behaviours on a bare level: the progress key that a win raises, the
// end of the match when the last civilian is gone (with a loading helicopter flown out first),
// and the intro card that goes when the match starts.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "match/CampaignProgress.h"
#include "match/LastCivilianWatch.h"
#include "match/LevelIntro.h"
#include "match/MatchFixture.h"
#include "support/UnitHelicopter.h"

namespace ls::test {
namespace {

std::map<std::string, int32_t> Keys(const SettingsStore& store) {
    std::map<std::string, int32_t> out;
    for (const auto& [key, value] : store.Entries()) out[key] = value;
    return out;
}

TEST(CampaignProgress, AWinRaisesTheKeyToTheNextLevelAndNothingElseEverLowersIt) {
    const struct {
        const char* what;
        int level;
        std::optional<int32_t> stored;
        bool won;
        std::optional<int32_t> expected;
    } cases[] = {
        {"first win", 1, std::nullopt, true, 2},
        {"a later level won", 4, 2, true, 5},
        {"an earlier level won again", 2, 5, true, 5},
        {"the last level won", 6, 6, true, 7},
        {"a loss keeps the key", 3, 3, false, 3},
        {"a loss writes no key", 3, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        MatchFixture f;
        f.scene.LoadLevelNow(c.level);
        if (c.stored) f.store->SetInt(CampaignProgress::kKey, *c.stored);
        f.store->SetInt("gen_MapSizeWidth", 9);  // one of the menu's keys, which stays as it is
        f.store->Save();
        CampaignProgress* progress = nullptr;
        f.Build([&](MatchFixture& m) {
            m.game->HumanSaveGoal = 10;
            progress = m.game->gameObject().AddComponent<CampaignProgress>();
        });
        f.Frame();
        f.game->StartGame();
        f.game->HumanSaved = c.won ? 10 : 9;  // the goal itself is a win
        f.Frame();
        f.game->EndGame();
        const auto before = Keys(*f.store);
        f.Frames(3);
        // A match is looked at once: a key changed behind its back afterwards stays changed.
        f.store->SetInt("ls_Other", 1);
        f.Frame();

        auto after = Keys(*f.store);
        EXPECT_TRUE(progress->recorded) << c.what;
        if (c.expected) EXPECT_EQ(after[CampaignProgress::kKey], *c.expected) << c.what;
        else EXPECT_EQ(after.count(CampaignProgress::kKey), 0u) << c.what;
        after.erase(CampaignProgress::kKey);
        after.erase("ls_Other");
        auto expectedRest = before;
        expectedRest.erase(CampaignProgress::kKey);
        EXPECT_EQ(after, expectedRest) << c.what;
        EXPECT_EQ(after["gen_MapSizeWidth"], 9) << c.what;
        // The new value is on disk, not only in memory.
        if (c.expected) {
            SettingsStore reread(f.store->path());
            EXPECT_EQ(reread.GetInt(CampaignProgress::kKey, -1), *c.expected) << c.what;
        }
    }
}

TEST(CampaignProgress, NothingIsRecordedBeforeTheMatchEnds) {
    MatchFixture f;
    f.scene.LoadLevelNow(2);
    f.Build([](MatchFixture& m) { m.game->gameObject().AddComponent<CampaignProgress>(); });
    f.Frame();
    f.game->StartGame();
    f.game->HumanSaved = 50;  // past the goal, but the match still runs
    f.Frames(5);
    EXPECT_FALSE(f.store->HasKey(CampaignProgress::kKey));
}

class LastCivilianTest : public ::testing::Test {
protected:
    MatchFixture f;

    void Build() {
        f.Build([](MatchFixture& m) { m.game->gameObject().AddComponent<LastCivilianWatch>(); });
        f.Frame();
    }
    GameObject* Civilian() {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Civilian");
        f.units->Humans.push_back(o->ref());
        return o;
    }
    // A helicopter waiting in its zone with `cargo` civilians on board.
    UnitHelicopter* LoadingHelicopter(int32_t cargo) {
        Scene::Construction scope(f.scene);
        GameObject* o = f.scene.CreateObject("Helicopter");
        auto* h = o->AddComponent<UnitHelicopter>();
        h->HeliCargoHumansMax = 40;
        h->animator = o->AddComponent<Animator>();
        h->LandSign = f.scene.CreateObject("LandSign", o);
        h->evacuation = true;
        h->heliState = UnitHelicopter::kLanded;
        h->HeliCargoHumans = cargo;
        return h;
    }
};

TEST_F(LastCivilianTest, TheMatchEndsWhenTheLastCivilianGoesAndNotBefore) {
    Build();
    GameObject* a = Civilian();
    GameObject* b = Civilian();
    f.Frame();
    EXPECT_FALSE(f.game->GameOver) << "waiting for the start";
    f.game->StartGame();
    f.Frames(3);
    EXPECT_FALSE(f.game->GameOver);
    f.scene.Destroy(a);
    f.Frame();
    EXPECT_FALSE(f.game->GameOver) << "one civilian is left";
    // Destroyed but still listed until the purge: the match is over all the same.
    f.scene.Destroy(b);
    f.Frame();
    EXPECT_TRUE(f.game->GameOver);
    EXPECT_TRUE(f.Shown(f.game->EndPanel));
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 1) << "ended once";
    f.Frames(3);
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 1);
}

TEST_F(LastCivilianTest, ALoadingHelicopterFliesItsCiviliansOutBeforeTheEndIsScored) {
    Build();
    UnitHelicopter* heli = LoadingHelicopter(12);
    f.game->HumanSaveGoal = 10;
    f.game->StartGame();  // no civilian left on the map
    f.Frame();
    ASSERT_TRUE(f.game->GameOver);
    EXPECT_EQ(heli->heliState, UnitHelicopter::kLeaving);
    EXPECT_FALSE(heli->evacuation);
    EXPECT_EQ(f.game->HumanSaved, 12);
    EXPECT_TRUE(f.Shown(f.game->WinPanel));
    EXPECT_EQ(f.Stored("HumansSaved"), 12);
}

TEST_F(LastCivilianTest, AMatchThatIsOverOrNotStartedIsLeftAlone) {
    Build();
    f.Frames(3);
    EXPECT_FALSE(f.game->GameOver) << "no civilians, but the match has not started";
    f.game->StartGame();
    f.game->EndGame();  // the time ran out first
    f.Frames(2);
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 1);
}

TEST(LevelIntro, TheCardStaysUntilTheMatchStarts) {
    MatchFixture f;
    GameObject* card = nullptr;
    f.Build([&](MatchFixture& m) {
        card = m.Panel("LevelIntroCard");
        m.game->gameObject().AddComponent<LevelIntro>()->panel = card;
    });
    f.Frames(3);
    EXPECT_TRUE(card->activeSelf());
    f.game->StartGame();
    f.Frame();
    EXPECT_FALSE(card->activeSelf());
    EXPECT_TRUE(f.errors.empty());
}

}  // namespace
}  // namespace ls::test
