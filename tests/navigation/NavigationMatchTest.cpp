// The crowd in a real match: level 1 as it ships, its city generated, the outbreak started.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/GameProcess.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls::test {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MatchRun {
    std::string dump;
    size_t agents = 0;
    std::vector<std::string> errors;
};

// Thirty seconds of level 1 on a 30 x 30 city, as if chosen in the menu, from the Start button
// on, seeded, with the paths and the crowd's step on `threads` threads; the state dump at the
// end. Hundreds of civilians and zombies walk, jostle and chase.
MatchRun PlayLevel1(int threads) {
    const std::string tag = "nav_threads" + std::to_string(threads) + "_";
    const std::string settings = ProcessTempPath(tag, "settings.db");
    const std::string dump = ProcessTempPath(tag, "dump.json");
    const std::string script = ProcessTempPath(tag, "start.script");
    CommandLine options;
    std::string error;
    EXPECT_TRUE(CommandLine::Parse({"--headless", "--level", "1", "--seed", "5", "--seconds", "30", "--data", LS_SOURCE_DATA_DIR,
                                    "--settings", settings, "--dump", dump, "--script", script},
                                   options, error))
        << error;
    std::remove(options.settingsPath.c_str());
    {
        SettingsStore store(options.settingsPath);
        store.SetInt("gen_MapSizeWidth", 30);
        store.SetInt("gen_MapSizeHeight", 30);
        EXPECT_TRUE(store.Save());
    }
    std::ofstream(options.scriptPath) << "1.0 click StartButton\n";

    MatchRun run;
    Engine engine(options);
    EXPECT_TRUE(engine.Start(error)) << error;
    if (!error.empty()) return run;
    engine.scene().log().SetSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) run.errors.push_back(line);
    });
    NavigationSystem& nav = NavigationSystem::Of(engine.scene());
    nav.settings().pathThreads = threads;
    HeadlessPlatform platform(options.dt);
    EXPECT_EQ(engine.Run(platform), 0) << engine.error();
    run.agents = nav.agentCount();
    run.dump = ReadAll(options.dumpPath);
    for (const std::string& p : {options.settingsPath, options.dumpPath, options.scriptPath}) std::remove(p.c_str());
    return run;
}

// Paths are solved and the crowd stepped on worker threads; whatever their number, the match
// comes out the same to the last bit.
TEST(NavigationMatch, ASeededOutbreakDumpsTheSameOnOneThreadAndOnSeveral) {
    const MatchRun one = PlayLevel1(1);
    const MatchRun several = PlayLevel1(6);
    EXPECT_GT(one.agents, 100u);  // civilians and zombies walking, not an empty city
    EXPECT_TRUE(one.errors.empty()) << one.errors.front();
    EXPECT_TRUE(several.errors.empty()) << several.errors.front();
    ASSERT_FALSE(one.dump.empty());
    EXPECT_TRUE(one.dump == several.dump) << "the dumps differ";
}

}  // namespace
}  // namespace ls::test
