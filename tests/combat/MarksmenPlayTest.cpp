// Snipers and a hazard squad in a headless match on the shipped level 1, placed by the script a
// player's taps would make: where they stand, the look-at marker after the start, and match
// counters that add up to what the units did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"
#include "runtime/store/SettingsStore.h"

namespace {

using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

struct Played {
    json dump;
    std::string output;
};

// Level 1 without zombie spawners, so that every zombie comes from the horde or a bite.
Played Play(const std::string& seconds) {
    const std::string dump = ProcessTempPath("ls_marksmen_", "dump.json");
    const std::string settings = ProcessTempPath("ls_marksmen_", "settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    {
        ls::SettingsStore store(settings);
        store.SetInt("gen_ZombiesSpawnerCount", 0);
        EXPECT_TRUE(store.Save());
    }
    const std::string cmd = std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds " + seconds +
                            " --script " + LS_TEST_DIR + "/marksmen.script --dump " + dump + " --settings " + settings;
    Played r;
    const auto game = RunGameCommand(cmd);
    r.output = game.output;
    if (game.status != 0) return r;
    std::ifstream in(dump);
    r.dump = json::parse(in, nullptr, false);
    return r;
}

const json* Component(const json& o, const std::string& cls) {
    for (const json& c : o["components"])
        if (c["class"] == cls) return &c;
    return nullptr;
}
std::vector<const json*> WithComponent(const json& dump, const std::string& cls) {
    std::vector<const json*> out;
    for (const json& o : dump["objects"])
        if (Component(o, cls)) out.push_back(&o);
    return out;
}
const json& Game(const json& dump) { return *Component(*WithComponent(dump, "GameController").at(0), "GameController"); }
size_t Count(const json& dump, const std::string& name) {
    size_t n = 0;
    for (const json& o : dump["objects"]) n += o["parent"].is_null() && o["name"] == name;
    return n;
}
const json* ChildOf(const json& dump, const json& parent, const std::string& name) {
    for (const json& o : dump["objects"])
        if (o["parent"] == parent["id"] && o["name"] == name) return &o;
    return nullptr;
}

TEST(MarksmenPlay, SnipersOnARoofAndTheRoadAndAHazardSquadKillAndTheCountersAddUp) {
    // Just after the start: both snipers stand where they were put, the roof one 30 up, its
    // sector on the ground beneath it and scaled with its height.
    const Played start = Play("2.3");
    ASSERT_TRUE(start.dump.is_object()) << start.output;
    const auto snipers = WithComponent(start.dump, "UnitSniper");
    ASSERT_EQ(snipers.size(), 2u) << start.output;
    const json& roof = *snipers[0];
    EXPECT_NEAR(roof["position"][1].get<double>(), 30.15, 0.05);
    EXPECT_NEAR(roof["position"][0].get<double>(), -0.8, 0.05);
    const json* sense = ChildOf(start.dump, roof, "Sense");
    ASSERT_NE(sense, nullptr);
    EXPECT_NEAR((*sense)["position"][1].get<double>(), 0.5, 1e-3);
    EXPECT_TRUE((*sense)["active"].get<bool>());
    EXPECT_NEAR((*snipers[1])["position"][1].get<double>(), 0.0, 0.3);
    EXPECT_EQ(Game(start.dump)["ZombiesKilled"], 0);
    const int zombiesAtStart = static_cast<int>(Count(start.dump, "Zombie"));
    const int civiliansAtStart = static_cast<int>(Count(start.dump, "Civilian"));
    ASSERT_GT(zombiesAtStart, 0);

    // The look-at marker placed after the start turns the roof sniper, 17 degrees off, towards
    // it (the one on the road already looks its way and is done at once).
    const Played turning = Play("20.6");
    ASSERT_TRUE(turning.dump.is_object()) << turning.output;
    const auto markers = WithComponent(turning.dump, "UnitSnipersLookAt");
    ASSERT_EQ(markers.size(), 1u);
    const json& roofNow = *WithComponent(turning.dump, "UnitSniper").at(0);
    EXPECT_EQ((*Component(roofNow, "UnitSniper"))["look_at_transform"], (*markers[0])["id"]);
    EXPECT_TRUE((*ChildOf(turning.dump, roofNow, "Sector"))["active"].get<bool>());  // shown while turning

    // The squad is let out the frame after its placement.
    const Played dropped = Play("50.7");
    ASSERT_TRUE(dropped.dump.is_object()) << dropped.output;
    const int membersDropped = static_cast<int>(WithComponent(dropped.dump, "UnitHazard").size());
    EXPECT_GE(membersDropped, 3);
    EXPECT_LE(membersDropped, 4);

    const Played end = Play("80");
    ASSERT_TRUE(end.dump.is_object()) << end.output;
    EXPECT_EQ(end.output.find("has no receiver"), std::string::npos) << end.output;
    // The snipers faced the marker, which then removed itself.
    EXPECT_TRUE(WithComponent(end.dump, "UnitSnipersLookAt").empty());
    for (const json* s : WithComponent(end.dump, "UnitSniper")) EXPECT_TRUE((*Component(*s, "UnitSniper"))["look_at_transform"].is_null());
    // Zombies leave the map only by the units' hits here; civilians by bites or the squad's hits;
    // snipers and squad members only by bites; and every bite makes a zombie: the counters must
    // account for every one of them.
    const int zombiesKilled = Game(end.dump)["ZombiesKilled"];
    const int humanKilled = Game(end.dump)["HumanKilled"];
    EXPECT_GT(zombiesKilled, 0);
    EXPECT_GT(humanKilled, 0);
    const int unitsBitten = static_cast<int>(snipers.size()) + membersDropped -
                            static_cast<int>(WithComponent(end.dump, "UnitSniper").size() + WithComponent(end.dump, "UnitHazard").size());
    const int civiliansBitten = civiliansAtStart - static_cast<int>(Count(end.dump, "Civilian")) - humanKilled;
    EXPECT_GE(civiliansBitten, 0);
    EXPECT_GE(unitsBitten, 0);
    EXPECT_EQ(zombiesAtStart + civiliansBitten + unitsBitten - zombiesKilled, static_cast<int>(Count(end.dump, "Zombie")));
}

}  // namespace
