// The autoplay player on the shipped level 1, run as a player would run it: a whole match
// headless, its report lines, and the dump at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "common/DumpLookup.h"
#include "common/GameProcess.h"

namespace {

using ls::test::ComponentOrEmpty;
using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

struct Match {
    GameRun run;
    json dump;
};

// One match of level 1 on a fresh settings store, ended by the clock (180 s and the end panel).
Match Play(const std::string& strategy, const std::string& seed, const std::string& seconds = "186") {
    const std::string tag = strategy + "_" + seed + "_";
    const std::string dump = ProcessTempPath("ls_autoplay_", tag + "dump.json");
    const std::string settings = ProcessTempPath("ls_autoplay_", tag + "settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    Match m;
    m.run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed " + seed + " --seconds " + seconds +
                           " --autoplay " + strategy + " --dump " + dump + " --settings " + settings);
    std::ifstream in(dump);
    m.dump = json::parse(in, nullptr, false);
    return m;
}

bool Active(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"])
        if (o["name"] == name) return o["active"].get<bool>();
    return false;
}

// The numbers of the player's last report line, which it read off the end panel.
bool FinalReport(const std::string& output, std::string& outcome, int& saved, int& goal, int& zombies) {
    const std::regex line("match over, (won|lost): saved ([0-9]+) of ([0-9]+), zombies killed ([0-9]+)");
    std::smatch m;
    if (!std::regex_search(output, m, line)) return false;
    outcome = m[1];
    saved = std::stoi(m[2]);
    goal = std::stoi(m[3]);
    zombies = std::stoi(m[4]);
    return true;
}

TEST(Autoplay, NonePressesStartOnlyAndNeverWins) {
    for (const char* seed : {"3", "11"}) {
        const Match m = Play("none", seed);
        ASSERT_EQ(m.run.status, 0) << m.run.output;
        ASSERT_TRUE(m.dump.is_object());
        const json& game = ComponentOrEmpty(m.dump, "GameController");
        EXPECT_TRUE(game["GameStarted"].get<bool>()) << "seed " << seed;
        EXPECT_TRUE(game["GameOver"].get<bool>());
        EXPECT_EQ(game["HumanSaved"], 0);
        EXPECT_TRUE(Active(m.dump, "LoosePanel"));
        for (const json& unit : ComponentOrEmpty(m.dump, "UnitController")["GameUnits"])
            EXPECT_TRUE(unit["Unit_object_list"].empty()) << unit["Unit_name"];
        EXPECT_TRUE(ComponentOrEmpty(m.dump, "UnitController")["Soldiers"].empty());
        std::string outcome;
        int saved = -1, goal = -1, zombies = -1;
        ASSERT_TRUE(FinalReport(m.run.output, outcome, saved, goal, zombies)) << m.run.output;
        EXPECT_EQ(outcome, "lost");
        EXPECT_EQ(m.run.output.find("has no receiver"), std::string::npos) << m.run.output;
    }
}

// The whole roster through the input: placements before the start, the helicopter flown out
// full, support called in, and a report that agrees with the end panel.
TEST(Autoplay, SensiblePlaysTheWholeRosterAndSavesCivilians) {
    const Match m = Play("sensible", "3");
    ASSERT_EQ(m.run.status, 0) << m.run.output;
    ASSERT_TRUE(m.dump.is_object());
    const std::string& out = m.run.output;
    for (const char* step : {"put the guide away", "zoomed out", "placed Soldier", "placed Snipers", "placed Hummer", "pressed Start",
                             "called in the Helicopter", "sent the helicopter away"})
        EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
    EXPECT_TRUE(out.find("called AirStrike") != std::string::npos || out.find("called Artillery") != std::string::npos) << out;
    EXPECT_EQ(out.find("has no receiver"), std::string::npos) << out;

    const json& game = ComponentOrEmpty(m.dump, "GameController");
    EXPECT_TRUE(game["GameOver"].get<bool>());
    // A helicopter holds 40 on level 1; builds round differently, so the test asks for a
    // quarter of a load.
    EXPECT_GE(game["HumanSaved"].get<int>(), 10);
    EXPECT_GT(game["ZombiesKilled"].get<int>(), 20);
    std::string outcome;
    int saved = -1, goal = -1, zombies = -1;
    ASSERT_TRUE(FinalReport(out, outcome, saved, goal, zombies)) << out;
    EXPECT_EQ(saved, game["HumanSaved"].get<int>());
    EXPECT_EQ(goal, game["HumanSaveGoal"].get<int>());
    // As the end panel counted them: the units fight on behind it, and a match that ends with the
    // last civilian leaves time for more kills before the run stops.
    EXPECT_EQ(zombies, m.dump["store"]["ZombiesKilled"].get<int>());
    EXPECT_EQ(outcome == "won", Active(m.dump, "WinPanel"));
    // The match went into the lifetime totals, as a person's would.
    EXPECT_EQ(m.dump["store"]["TotalGamePlayed"], 1);
    EXPECT_EQ(m.dump["store"]["HumansSaved"], game["HumanSaved"]);
}

TEST(Autoplay, ReportsTheMatchAsItGoes) {
    const Match m = Play("evacuate", "5", "30");
    ASSERT_EQ(m.run.status, 0) << m.run.output;
    // A line every five seconds with the time left, the counters and the view.
    const std::regex line("autoplay evacuate +([0-9.]+) s: time left [0-9]+, saved [0-9]+ of [0-9]+, zombies killed [0-9]+, "
                          "civilians killed [0-9]+, in view [0-9]+ civilians and [0-9]+ zombies");
    int lines = 0;
    for (auto it = std::sregex_iterator(m.run.output.begin(), m.run.output.end(), line); it != std::sregex_iterator(); ++it) ++lines;
    EXPECT_GE(lines, 5) << m.run.output;
    EXPECT_NE(m.run.output.find("pressed Start"), std::string::npos);
}

TEST(Autoplay, RefusesWhatItCannotDo) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--autoplay bold", "--autoplay takes a strategy (none, sensible, evacuate, defend), not \"bold\""},
        {"--autoplay none --script x.script", "give --autoplay or --script, not both"},
    };
    for (const Case& c : cases) {
        const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seconds 1 " + c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

}  // namespace
