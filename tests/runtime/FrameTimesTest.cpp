// The frame-time summary that `--frame-stats` prints: nearest-rank percentiles, the frames over
// budget, and the line's exact shape, which scripts read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "common/GameProcess.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/FrameTimes.h"
#include "runtime/scene/Scene.h"

namespace {

using ls::FrameTimes;

TEST(FrameTimes, PercentilesAreNearestRankOverTheFramesAdded) {
    struct Case {
        std::vector<double> times;
        double median, p90, p99, worst;
        size_t over;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0},
        {{5.0}, 5, 5, 5, 5, 0},
        {{4, 1, 3, 2}, 2, 4, 4, 4, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 9, 10, 10, 0},
        // A frame of exactly the budget is within it.
        {{1000.0 / 60.0, 16.8, 40.0, 2.0}, 1000.0 / 60.0, 40, 40, 40, 2},
    };
    for (const Case& c : cases) {
        FrameTimes stats;
        stats.Reserve(static_cast<int64_t>(c.times.size()));
        for (double t : c.times) stats.Add(t);
        const FrameTimes::Summary s = stats.Summarise();
        EXPECT_EQ(s.frames, c.times.size());
        EXPECT_DOUBLE_EQ(s.median, c.median) << c.times.size();
        EXPECT_DOUBLE_EQ(s.p90, c.p90) << c.times.size();
        EXPECT_DOUBLE_EQ(s.p99, c.p99) << c.times.size();
        EXPECT_DOUBLE_EQ(s.worst, c.worst) << c.times.size();
        EXPECT_EQ(s.overBudget, c.over) << c.times.size();
    }
    // One slow frame in a hundred is the 99th percentile's business, not the 90th's.
    FrameTimes stats;
    for (int i = 0; i < 99; ++i) stats.Add(3.0);
    stats.Add(50.0);
    EXPECT_DOUBLE_EQ(stats.Summarise().p90, 3.0);
    EXPECT_DOUBLE_EQ(stats.Summarise().p99, 3.0);
    EXPECT_DOUBLE_EQ(stats.Summarise().worst, 50.0);
}

TEST(FrameTimes, LineFormat) {
    FrameTimes::Summary s;
    s.frames = 3600;
    s.median = 4.214;
    s.p90 = 5.1;
    s.p99 = 7.806;
    s.worst = 19.0;
    s.overBudget = 2;
    EXPECT_EQ(FrameTimes::Format(s),
              "frame stats: 3600 frames, median 4.21 ms, p90 5.10 ms, p99 7.81 ms, worst 19.00 ms, over 16.7 ms: 2");
}

// The measuring flags: a thread count from 1 up, one-line errors otherwise.
TEST(FrameTimes, MeasuringFlagsParse) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int threads;
        bool stats;
    };
    const Case cases[] = {
        {{"--frame-stats"}, true, 0, true},
        {{"--threads", "4", "--frame-stats"}, true, 4, true},
        {{"--threads", "1"}, true, 1, false},
        {{"--threads", "0"}, false, 0, false},
        {{"--threads", "-2"}, false, 0, false},
        {{"--threads", "four"}, false, 0, false},
        {{"--threads"}, false, 0, false},
    };
    for (const Case& c : cases) {
        ls::CommandLine o;
        std::string error;
        EXPECT_EQ(ls::CommandLine::Parse(c.args, o, error), c.ok) << c.args[0] << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("--threads"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(o.threads, c.threads);
        EXPECT_EQ(o.frameStats, c.stats);
    }
}

// The slowest frames come first, each with its own phases; phases no frame spent time in are left
// out.
TEST(FrameTimes, SlowestFramesListTheirPhases) {
    ls::Scene scene;
    FrameTimes stats;
    const double update[] = {2.0, 9.0, 3.0, 7.0, 1.0};
    for (int i = 0; i < 5; ++i) {
        ls::FramePhases p;
        p.physicsSteps = i == 1 ? 2 : 1;
        p.updateMs = update[i];
        stats.Add(update[i] + 1.0, p);
    }
    const std::string table = stats.FormatSlowest(scene, 2);
    const std::vector<std::string> expected = {
        "slowest frames (ms)   frame   steps  update",
        "median                 4.00    1.00    3.00",
        "frame 2               10.00    2.00    9.00",
        "frame 4                8.00    1.00    7.00",
    };
    std::string joined;
    for (const std::string& line : expected) joined += line + "\n";
    EXPECT_EQ(table, joined);
}

// The shipped first level, headless: the line comes once at the end of the run, for every frame.
TEST(FrameTimes, HeadlessRunPrintsItsFrames) {
    const std::string settings = ls::test::ProcessTempPath("ls_frame_stats_", "settings.db");
    const ls::test::GameRun run = ls::test::RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 5 --frames 90 --frame-stats --settings " + settings);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex line(R"(frame stats: 90 frames, median \d+\.\d\d ms, p90 \d+\.\d\d ms, p99 \d+\.\d\d ms, worst \d+\.\d\d ms, over 16\.7 ms: \d+)");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    // Then the ten slowest frames' phases, the level's systems among the columns.
    const size_t table = run.output.find("slowest frames (ms)");
    ASSERT_NE(table, std::string::npos) << run.output;
    const std::string rows = run.output.substr(table);
    for (const char* column : {"steps", "PhysicsWorld.step", "NavigationSystem.late", "update"})
        EXPECT_NE(rows.find(column), std::string::npos) << column << "\n" << rows;
    EXPECT_NE(rows.find("\nmedian "), std::string::npos) << rows;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 12) << rows;
    EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    std::remove(settings.c_str());
}

}  // namespace
