// Soldiers and the armoured vehicle on the shipped level 1, played headless from a script: they
// are placed before the start, redirected by one waypoint of each kind after it, kill zombies,
// and the match's counter holds exactly the soldiers' kills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"

namespace {

using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

const std::string kScript = std::string(LS_TEST_DIR) + "/soldiers-and-vehicle.script";

struct Played {
    json dump;
    std::string output;
};

Played Play(const std::string& seconds) {
    const std::string dump = ProcessTempPath("ls_combat_a_", "dump" + seconds + ".json");
    const std::string settings = ProcessTempPath("ls_combat_a_", "settings" + seconds + ".db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const GameRun game = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds " + seconds +
                                        " --script " + kScript + " --dump " + dump + " --settings " + settings);
    Played r;
    r.output = game.output;
    if (game.status != 0) return r;
    std::ifstream in(dump);
    r.dump = json::parse(in, nullptr, false);
    return r;
}

// What the dump shows of the fight: who lives, what the spawners made and what was run over.
struct Census {
    int zombies = 0, civilians = 0, soldiers = 0, spawned = 0, runOvers = 0, wrecks = 0, killed = 0;
    std::vector<json> soldierStates, vehicles;
};

Census Count(const json& dump) {
    Census c;
    for (const json& o : dump["objects"]) {
        if (o["name"] == "HummerWreck") ++c.wrecks;
        for (const json& b : o["components"]) {
            const std::string cls = b["class"];
            if (cls == "UnitZombie") ++c.zombies;
            if (cls == "UnitHuman") ++c.civilians;
            if (cls == "Spawner") c.spawned += b["SpawnerEnities"].get<int>();
            if (cls == "GameController") c.killed = b["ZombiesKilled"];
            if (cls == "UnitPolice") {
                ++c.soldiers;
                json s = b;
                s["position"] = o["position"];
                c.soldierStates.push_back(s);
            }
            if (cls == "UnitVehicle") {
                c.runOvers += b["zombies_hit"].get<int>();
                json v = b;
                v["position"] = o["position"];
                c.vehicles.push_back(v);
            }
        }
    }
    return c;
}

double Flat(const json& p, double x, double z) { return std::hypot(p[0].get<double>() - x, p[2].get<double>() - z); }

TEST(SoldierVehicleMatch, PlacedSoldiersKillZombiesAndTheCounterHoldsExactlyTheirKills) {
    // Just after the start: everyone placed, nothing fought yet.
    const Played start = Play("4.5");
    ASSERT_TRUE(start.dump.is_object()) << start.output;
    const Census a = Count(start.dump);
    ASSERT_EQ(a.soldiers, 3);
    ASSERT_EQ(a.vehicles.size(), 1u);
    EXPECT_EQ(a.killed, 0);

    const Played end = Play("60");
    ASSERT_TRUE(end.dump.is_object()) << end.output;
    EXPECT_EQ(end.output.find("has no receiver"), std::string::npos) << end.output;
    const Census b = Count(end.dump);
    EXPECT_GT(b.killed, 10);
    // The vehicle ran zombies over on the way, and those count nowhere.
    ASSERT_EQ(b.vehicles.size(), 1u);
    EXPECT_EQ(b.wrecks, 0);
    EXPECT_GT(b.runOvers, 0);
    // Every zombie there ever was is still walking, was run over or was shot. Zombies come from
    // the horde of the start, the spawners and bites: of civilians (nobody else kills them in this
    // match) and of soldiers that let one touch them.
    const int made = a.zombies + (b.spawned - a.spawned) + (a.civilians - b.civilians) + (a.soldiers - b.soldiers);
    EXPECT_EQ(b.killed, made - b.zombies - b.runOvers);

    // The vehicle picked the soldier at (10, 5) up, carried him to its second waypoint at (10, 40)
    // and stands there; he got out for the soldiers' waypoint (10, 33) and walked to it.
    const json& vehicle = b.vehicles.front();
    EXPECT_LT(Flat(vehicle["position"], 10, 40), 2.0);
    bool walkedOut = false;
    for (const json& s : b.soldierStates)
        if (!s["in_vehicle"].get<bool>() && Flat(s["position"], 10, 33) < 2.2 + 1.0) walkedOut = true;
    EXPECT_TRUE(walkedOut);
}

}  // namespace
