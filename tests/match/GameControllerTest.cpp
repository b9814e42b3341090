/*
 * Checks GameController's time text and score formula directly, then plays matches on a
 * MatchFixture and reads back panels, labels, stored totals and loaded levels. Build's callback
 * sets the rules and counters, StartGame sets the clock going, and frames advance it and test the
 * end conditions. EndGame and leaving a level by menu or restart write totals to the store.
 * Several tests count frames exactly, because an end condition is noticed in a later frame than
 * the one that brings it about.
 */
#include <gtest/gtest.h>

#include <limits>

#include "MatchFixture.h"

namespace ls::test {
namespace {

TEST(GameControllerFormat, TimeLeftReadsAsOneOptionalDecimal) {
    struct Case {
        float seconds;
        const char* text;
    };
    // The value is rounded to one decimal first, then a leading zero and a trailing .0 are
    // dropped: 59.96 becomes 60.0 and reads "60", 0.5 reads ".5". Whatever rounds to zero gives an
    // empty text, without a stray minus for -0.01. The tie 1.25 goes up to 1.3.
    const Case cases[] = {
        {60.0f, "60"}, {0.5f, ".5"},   {0.04f, ""},      {0.0f, ""},     {59.96f, "60"}, {1.25f, "1.3"},
        {10.04f, "10"}, {123.4f, "123.4"}, {-0.5f, "-.5"}, {-0.01f, ""}, {179.99f, "180"}, {0.05f, ".1"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameController::FormatTimeLeft(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(GameController::FormatTimeLeft(std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(GameController::FormatTimeLeft(std::numeric_limits<float>::quiet_NaN()), "");
}

TEST(GameControllerScore, FormulaAndClamp) {
    struct Case {
        int32_t saved, zombies, goal, killed, score;
    };
    const int32_t big = std::numeric_limits<int32_t>::max();
    // The score is 8 x saved + 2 x zombies - 3 x goal - 2 x killed, held between 0 and 99999. Ten
    // saved against a goal of ten give 80 - 30 = 50. The last row comes to -5 x big, so the sum
    // needs more than 32 bits at the low end too.
    const Case cases[] = {
        {0, 0, 10, 0, 0},         // -30 shows 0
        {5, 10, 1, 1, 55},        // 40 + 20 - 3 - 2
        {10, 0, 10, 0, 50},
        {20000, 0, 0, 0, 99999},  // above the ceiling
        {big, big, 0, 0, 99999},  // would wrap round in 32 bits
        {0, 0, big, big, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameController::ComputeScore(c.saved, c.zombies, c.goal, c.killed), c.score)
            << c.saved << " " << c.zombies << " " << c.goal << " " << c.killed;
}

TEST(GameController, CreationReadsTotalsAndHidesInfoPanel) {
    MatchFixture f;
    f.store->SetInt("GamePoints", 120);
    f.store->SetInt("ZombiesKilled", 7);
    f.Build();
    EXPECT_EQ(f.game->totalGamePoints, 120);
    // HumansSaved was not put in the store, so its total starts from 0.
    EXPECT_EQ(f.game->totalHumansSaved, 0);
    EXPECT_EQ(f.game->totalZombiesKilled, 7);
    EXPECT_FALSE(f.Shown(f.game->GameInfoPanel));
    EXPECT_EQ(f.game->unitController.get(), f.units);
    EXPECT_EQ(f.units->gameController.get(), f.game);
}

TEST(GameController, TimerRunsOutToExactlyZeroAndEndsOnceInTheNextFrame) {
    MatchFixture f;
    f.Build([](MatchFixture& m) {
        m.game->GameForTime = true;
        m.game->RoundTime = 0.5f;
        m.game->HumanSaveGoal = 2;
    });
    // A frame before StartGame refreshes the label but leaves RoundTime alone.
    f.Frame(0.25f);
    EXPECT_EQ(f.game->TextTimeLeft->text, ".5");
    EXPECT_FLOAT_EQ(f.game->RoundTime, 0.5f) << "the clock waits for the start";
    f.game->StartGame();
    EXPECT_TRUE(f.game->GameStarted);
    EXPECT_FALSE(f.Shown(f.game->StartButton));
    EXPECT_TRUE(f.Shown(f.game->GameInfoPanel));
    EXPECT_TRUE(f.Shown(f.game->StartPanel));

    f.Frame(0.25f);  // 0.25 left
    f.Frame(0.25f);  // 0 left, tested before the decrease: still running
    EXPECT_FALSE(f.game->GameOver);
    // This frame finds the 0 left by the one before and ends the match.
    f.Frame(0.25f);
    EXPECT_TRUE(f.game->GameOver);
    EXPECT_EQ(f.game->RoundTime, 0.0f);
    // More frames after the end: the game count below would pass 1 if the end ran again.
    f.Frames(3, 0.25f);
    EXPECT_EQ(f.game->TextTimeLeft->text, "");
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 1);
    EXPECT_TRUE(f.Shown(f.game->EndPanel));
    EXPECT_FALSE(f.Shown(f.game->StartPanel));
    EXPECT_FALSE(f.Shown(f.game->GameInfoPanel));
    EXPECT_FALSE(f.Shown(f.game->UnitPanel));
    EXPECT_TRUE(f.Shown(f.game->LoosePanel));
    EXPECT_FALSE(f.Shown(f.game->WinPanel));
    // With nobody saved or killed, a goal of 2 gives -6, which is shown as 0.
    EXPECT_EQ(f.game->StatisticScore->text, "0");
    EXPECT_EQ(f.game->StatisticHumanSaveGoal->text, "2");
}

TEST(GameController, BothEndConditionsInOneFrameEndTheMatchOnce) {
    MatchFixture f;
    f.Build([](MatchFixture& m) {
        m.game->GameForTime = true;
        m.game->EndGameWhenNoCivilians = true;
        // The time is already up and no civilian is added, so both conditions hold in the first
        // frame.
        m.game->RoundTime = 0.0f;
    });
    f.game->StartGame();
    f.Frame();
    EXPECT_TRUE(f.game->GameOver);
    f.Frames(5);
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 1);
}

TEST(GameController, NoCiviliansEndsInTheFirstFrameAfterTheStartAndLiveOnesKeepItRunning) {
    MatchFixture f;
    f.Build([](MatchFixture& m) { m.game->EndGameWhenNoCivilians = true; });
    GameObject* civilian = f.scene.CreateObject("civilian");
    // Must be in the roster before the start, or the first frame would already end the match.
    f.units->Humans.push_back(civilian);
    f.game->StartGame();
    f.Frames(3);
    EXPECT_FALSE(f.game->GameOver);
    f.scene.Destroy(civilian);
    f.Frame();  // gone at the end of this frame
    f.Frame();  // the roster controller's purge drops it (the match controller may look first)
    // Covers both update orders: if the match controller looks before the purge in the second
    // frame, it sees the empty roster only in this one.
    f.Frame();
    EXPECT_TRUE(f.game->GameOver);
}

TEST(GameController, NeverEndsByItselfWithBothConditionsClear) {
    MatchFixture f;
    f.Build([](MatchFixture& m) { m.game->RoundTime = 0.1f; });
    f.game->StartGame();
    // 3 s of frames against a RoundTime of 0.1: without GameForTime the clock does not count down
    // at all.
    f.Frames(30, 0.1f);
    EXPECT_FALSE(f.game->GameOver);
    EXPECT_FLOAT_EQ(f.game->RoundTime, 0.1f);
}

TEST(GameController, WinAtEqualGoalDefeatBelowIt) {
    // Equal to the goal, above it and below it; the equal case tells >= from >. The panels are
    // read straight after EndGame, with no frame in between.
    for (int32_t saved : {2, 3, 1}) {
        MatchFixture f;
        f.Build([&](MatchFixture& m) {
            m.game->HumanSaveGoal = 2;
            m.game->HumanSaved = saved;
        });
        f.game->StartGame();
        f.game->EndGame();
        EXPECT_EQ(f.Shown(f.game->WinPanel), saved >= 2) << saved;
        EXPECT_EQ(f.Shown(f.game->LoosePanel), saved < 2) << saved;
    }
}

TEST(GameController, EndedMatchLeftByMenuCountsTwoGamesButItsTotalsOnce) {
    MatchFixture f;
    f.store->SetInt("TotalGamePlayed", 4);
    f.store->SetInt("GamePoints", 100);
    f.store->SetInt("HumansSaved", 10);
    f.Build([](MatchFixture& m) {
        m.game->HumanSaveGoal = 1;
        m.game->HumanSaved = 3;
        m.game->ZombiesKilled = 5;
    });
    f.game->StartGame();
    f.game->EndGame();
    // 24 + 10 - 3 = 31, the amount added to GamePoints below.
    EXPECT_EQ(f.game->currentScore, 8 * 3 + 2 * 5 - 3);
    f.game->BackToMenu();
    // EndGame takes the count from 4 to 5 and BackToMenu from 5 to 6, while the points, humans and
    // zombies are added only once.
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 6);
    EXPECT_EQ(f.Stored("GamePoints"), 100 + 31);
    EXPECT_EQ(f.Stored("HumansSaved"), 13);
    EXPECT_EQ(f.Stored("ZombiesKilled"), 5);
    // The level load is looked for only after a frame has run; the totals above are already stored
    // when BackToMenu returns.
    f.Frame();
    EXPECT_EQ(f.loadedLevels, (std::vector<int>{0}));

    // What was saved is on disk, not only in memory.
    f.store.reset();
    SettingsStore reopened((f.folder / "settings.db").string());
    EXPECT_EQ(reopened.GetInt("TotalGamePlayed"), 6);
}

TEST(GameController, LevelLeftBeforeTheEndCountsOneGameWithNoPoints) {
    MatchFixture f;
    f.Build([](MatchFixture& m) { m.game->ZombiesKilled = 4; });
    // Paused first, so that the last check proves RestartLevel sets the time scale back to 1.
    f.scene.SetTimeScale(0.0f);
    f.game->RestartLevel();
    EXPECT_EQ(f.Stored("TotalGamePlayed"), 1);
    // The four kills go into the totals, but they earn no points because the match never reached
    // its end.
    EXPECT_EQ(f.Stored("GamePoints"), 0);
    EXPECT_EQ(f.Stored("ZombiesKilled"), 4);
    EXPECT_EQ(f.scene.time().timeScale, 1.0f);
}

TEST(GameController, NextLevelSavesNothingAndAfterTheLastLevelGoesToTheMenu) {
    MatchFixture f;
    // Done before Build so that the controller works in level 2; there is no level 3 to go on to,
    // so NextLevel falls back to 0.
    f.scene.LoadLevelNow(2);  // the last of three
    f.Build();
    f.game->NextLevel();
    f.Frame();
    EXPECT_EQ(f.loadedLevels.back(), 0);
    EXPECT_FALSE(f.store->HasKey("TotalGamePlayed"));
}

TEST(GameController, EscapePausesBeforeTheStartFreezesTheClockAndNothingAfterTheEnd) {
    MatchFixture f;
    f.Build([](MatchFixture& m) {
        m.game->GameForTime = true;
        m.game->RoundTime = 10.0f;
    });
    f.scene.input().PressKey(Key::Escape);
    f.Frame();
    EXPECT_EQ(f.scene.time().timeScale, 0.0f);
    EXPECT_TRUE(f.Shown(f.game->UI_Menu));
    EXPECT_FALSE(f.Shown(f.game->UI_Game));

    // The match can be started while paused; ten frames of 0.1 s then take nothing off the clock.
    f.game->StartGame();
    f.Frames(10, 0.1f);
    EXPECT_FLOAT_EQ(f.game->RoundTime, 10.0f) << "the clock stands still at time scale 0";
    f.game->HideMenu();
    EXPECT_EQ(f.scene.time().timeScale, 1.0f);
    EXPECT_FALSE(f.Shown(f.game->UI_Menu));
    EXPECT_TRUE(f.Shown(f.game->UI_Game));
    f.Frames(10, 0.1f);
    // Ten frames at normal speed take 1 s from 10; the tolerance allows for rounding in the
    // repeated subtraction.
    EXPECT_NEAR(f.game->RoundTime, 9.0f, 1e-4f);

    f.game->EndGame();
    // After the end the key neither pauses nor opens the menu.
    f.scene.input().PressKey(Key::Escape);
    f.Frame();
    EXPECT_EQ(f.scene.time().timeScale, 1.0f);
    EXPECT_FALSE(f.Shown(f.game->UI_Menu));
}

TEST(GameController, LabelsFollowTheCountersEveryFrame) {
    MatchFixture f;
    f.Build([](MatchFixture& m) { m.game->HumanSaveGoal = 12; });
    // Set directly with no StartGame: the labels are refreshed from the counters outside a running
    // match too.
    f.game->HumanSaved = 3;
    f.game->HumanKilled = 1;
    f.game->ZombiesKilled = 40;
    f.Frame();
    EXPECT_EQ(f.game->TextHumanSaveGoal->text, "12");
    EXPECT_EQ(f.game->TextHumanSaved->text, "3");
    EXPECT_EQ(f.game->TextHumanKilled->text, "1");
    EXPECT_EQ(f.game->TextZombiesKilled->text, "40");
}

}  // namespace
}  // namespace ls::test
