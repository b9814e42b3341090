// Level 1 as it ships, played headless by the game binary: a helicopter placed by its world point
// saves civilians, and the match's counters reach the lifetime totals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/DumpLookup.h"
#include "common/GameProcess.h"

namespace {

using ls::test::Component;
using ls::test::Object;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

struct Played {
    json dump;
    std::string output;
};

Played Play(const std::string& seconds) {
    const std::string dump = ProcessTempPath("ls_heli_", "dump-" + seconds + ".json");
    const std::string settings = ProcessTempPath("ls_heli_", "settings-" + seconds + ".db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const std::string cmd = std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds " + seconds +
                            " --script " + LS_TEST_DIR + "/helicopter.script --dump " + dump + " --settings " + settings;
    Played p;
    const auto run = RunGameCommand(cmd);
    p.output = run.output;
    if (run.status != 0) return p;
    std::ifstream in(dump);
    p.dump = json::parse(in, nullptr, false);
    return p;
}

TEST(HelicopterPlay, APlacedHelicopterSavesCiviliansAndTheTotalsKeepTheCount) {
    // Landed and loading: the zone is set 15 s after the placement at 7.5 s.
    const Played landed = Play("25");
    ASSERT_TRUE(landed.dump.is_object()) << landed.output;
    const json* heli = Component(landed.dump, "UnitHelicopter");
    ASSERT_NE(heli, nullptr) << "no helicopter on the map";
    EXPECT_EQ((*heli)["heliState"], 1);
    EXPECT_TRUE((*heli)["evacuation"].get<bool>());
    EXPECT_EQ((*Component(landed.dump, "GameConsole"))["lastMessage"], "placed unit Helicopter");
    // Called civilians are on their way to the zone.
    int called = 0;
    for (const json& o : landed.dump["objects"])
        for (const json& c : o["components"])
            if (c["class"] == "UnitHuman" && c["SeeEvacZone"].get<bool>()) ++called;
    EXPECT_GT(called + (*heli)["HeliCargoHumans"].get<int>(), 3);

    const Played end = Play("200");
    ASSERT_TRUE(end.dump.is_object()) << end.output;
    EXPECT_EQ(end.output.find("has no receiver"), std::string::npos) << end.output;
    const json& game = *Component(end.dump, "GameController");
    ASSERT_TRUE(game["GameOver"].get<bool>());
    const int saved = game["HumanSaved"];
    EXPECT_GT(saved, 3);
    EXPECT_EQ(game["HumanKilled"], 0);
    // Gone 15 s after it left, and its roster entry is free again.
    EXPECT_EQ(Component(end.dump, "UnitHelicopter"), nullptr);
    EXPECT_TRUE((*Component(end.dump, "UnitController"))["GameUnits"][0]["Unit_object_list"].empty());
    const bool won = saved >= game["HumanSaveGoal"].get<int>();
    EXPECT_EQ((*Object(end.dump, "WinPanel"))["active"].get<bool>(), won);
    EXPECT_EQ((*Object(end.dump, "LoosePanel"))["active"].get<bool>(), !won);
    EXPECT_EQ(end.dump["store"]["HumansSaved"], saved);
    EXPECT_EQ(end.dump["store"]["ZombiesKilled"], game["ZombiesKilled"]);
    EXPECT_EQ(end.dump["store"]["GamePoints"], game["currentScore"]);
    EXPECT_EQ(end.dump["store"]["TotalGamePlayed"], 1);
}

}  // namespace
