// The shipped first level played as a player would (tests/match/level1.script), headless and
// seeded: the match's sensing, fire and infection all run through the physics step, and the
// final state is the same byte for byte on one thread and on several.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"

namespace {

using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(PhysicsShippedMatch, SameDumpOnOneThreadAndOnSeveral) {
    const std::string script = std::string(LS_TEST_DIR) + "/../match/level1.script";
    std::string dumps[2];
    const int threads[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        const std::string dump = ProcessTempPath("ls_physics_match_", std::to_string(threads[k]) + ".json");
        const std::string settings = ProcessTempPath("ls_physics_match_", std::to_string(threads[k]) + ".db");
        std::remove(dump.c_str());
        std::remove(settings.c_str());
        const ls::test::GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds 90 --threads " +
                                                     std::to_string(threads[k]) + " --script " + script + " --dump " + dump +
                                                     " --settings " + settings);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
        dumps[k] = Slurp(dump);
        std::remove(dump.c_str());
        std::remove(settings.c_str());
    }
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the dumps differ";
    // The match got going: the units saw zombies and shot them, which only sensing brings about.
    const nlohmann::json dump = nlohmann::json::parse(dumps[0]);
    const nlohmann::json* game = nullptr;
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"])
            if (c.value("class", "") == "GameController") game = &c;
    ASSERT_NE(game, nullptr);
    EXPECT_GT((*game)["ZombiesKilled"].get<int>(), 0);
}

}  // namespace
