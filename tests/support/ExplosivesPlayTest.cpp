// Level 1 played headless through the game binary with a mine, C4 and an air strike: the shipped
// templates go off and kill, the match counts the dead and the lifetime totals keep the count.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

struct PlayResult {
    json dump;
    std::string output;
};

PlayResult Play(const std::string& seconds) {
    const std::string dump = ProcessTempPath("ls_explosives_", seconds + "_dump.json");
    const std::string settings = ProcessTempPath("ls_explosives_", seconds + "_settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const std::string cmd = std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds " + seconds +
                            " --script " + LS_TEST_DIR + "/explosives-level1.script --dump " + dump + " --settings " +
                            settings;
    const GameRun game = RunGameCommand(cmd);
    PlayResult r;
    r.output = game.output;
    if (game.status != 0) return r;
    std::ifstream in(dump);
    r.dump = json::parse(in, nullptr, false);
    return r;
}

size_t CountTopLevel(const json& dump, const std::string& name) {
    size_t n = 0;
    for (const json& o : dump["objects"])
        if (o["parent"].is_null() && o["name"] == name) ++n;
    return n;
}

TEST(ExplosivesPlay, AMineChargesAndAnAirStrikeKillAndTheTotalsKeepTheCount) {
    // Before the air strike is ready: the charges have gone off in the horde.
    const PlayResult early = Play("32");
    ASSERT_TRUE(early.dump.is_object()) << early.output;
    const int beforeStrike = ComponentOrEmpty(early.dump, "GameController")["ZombiesKilled"];
    EXPECT_GT(beforeStrike, 0);
    const json& roster = ComponentOrEmpty(early.dump, "UnitController")["GameUnits"];
    EXPECT_TRUE(roster[6]["Unit_object_list"].empty());
    EXPECT_EQ(CountTopLevel(early.dump, "C4"), 0u);

    // The air strike's shells are all down and have killed more.
    const PlayResult strike = Play("45");
    ASSERT_TRUE(strike.dump.is_object()) << strike.output;
    const json& support = ComponentOrEmpty(strike.dump, "AirSupportUnit");
    ASSERT_FALSE(support.is_null());
    EXPECT_EQ(support["amount"], support["maxAmount"]);
    EXPECT_GT(ComponentOrEmpty(strike.dump, "GameController")["ZombiesKilled"].get<int>(), beforeStrike);

    // The match ends and its counters go into the lifetime totals. By then the mine has gone off
    // under someone walking the road (nothing else takes a mine off the map once the match runs).
    const PlayResult end = Play("200");
    ASSERT_TRUE(end.dump.is_object()) << end.output;
    const json& game = ComponentOrEmpty(end.dump, "GameController");
    EXPECT_TRUE(game["GameOver"].get<bool>());
    EXPECT_TRUE(ComponentOrEmpty(end.dump, "UnitController")["GameUnits"][5]["Unit_object_list"].empty());
    EXPECT_EQ(CountTopLevel(end.dump, "Mines"), 0u);
    // As the end panel counted them: kills behind it count no more.
    std::string panelKills;
    for (const json& o : end.dump["objects"])
        if (o["name"] == "StatisticZombiesKilled")
            for (const json& c : o["components"])
                if (c["class"] == "Text") panelKills = c["text"];
    EXPECT_EQ(std::to_string(end.dump["store"]["ZombiesKilled"].get<int>()), panelKills);
    EXPECT_EQ(end.dump["store"]["HumansSaved"], game["HumanSaved"]);
    EXPECT_EQ(end.dump["store"]["GamePoints"], game["currentScore"]);
    EXPECT_EQ(end.dump["store"]["TotalGamePlayed"], 1);
    EXPECT_EQ(end.output.find("has no receiver"), std::string::npos) << end.output;
}

}  // namespace
