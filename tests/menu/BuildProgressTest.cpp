// A level's build tells how far it has come: the facility itself, the headless printer's
// lines, and the shipped level 1 built with it, which must come out exactly as without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/GameProcess.h"
#include "runtime/engine/BuildProgress.h"
#include "runtime/engine/BuildProgressPrinter.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls::test {
namespace {

// Feeds a build with repeated, falling, invalid and excessive fractions and checks which of them
// reach the listener.
TEST(BuildProgress, OnlyMovesForwardAndTellsEachPercentOnce) {
    Scene scene;
    BuildProgress& p = BuildProgress::Of(scene);
    std::vector<float> heard;
    p.SetListener([&](const std::string& what, float f) {
        EXPECT_EQ(what, "level 4");
        heard.push_back(f);
    });
    p.Report(0.5f);  // before a build: nobody is building
    EXPECT_TRUE(heard.empty());
    try {
        BuildProgress::Scope building(p, "level 4");
        // The scope itself tells 0. Then 0.004 is still 0 percent, 0.3 is told, 0.2 goes back, NaN
        // is dropped, 0.305 is still 30 percent, 0.31 and 1.0 are told, and 2.0 is held to 1,
        // which has been told already.
        for (float f : {0.004f, 0.3f, 0.2f, std::nanf(""), 0.305f, 0.31f, 1.0f, 2.0f}) p.Report(f);
        EXPECT_FLOAT_EQ(p.fraction(), 1.0f);
        // Unwinding destroys the scope, and that is what ends the build without an explicit call.
        throw std::runtime_error("bad level data");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(p.building()) << "a build that threw has ended";
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 0.3f, 0.31f, 1.0f}));
}

// Runs the printer over a list of (seconds, fraction) reports and returns what it wrote. The clock
// is the local `now`, captured by reference, so setting it before each report moves the printer's
// time without waiting.
std::string Printed(double afterSeconds, const std::vector<std::pair<double, float>>& reports) {
    // The temporary file has no name to clean up and disappears when it is closed.
    std::FILE* out = std::tmpfile();
    double now = 0.0;
    BuildProgressPrinter printer(afterSeconds, out, [&] { return now; });
    for (const auto& [t, f] : reports) {
        now = t;
        printer("level 1", f);
    }
    // A stream that was written to has to be repositioned before it can be read.
    std::rewind(out);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    return text;
}

// Fractions are cut down to whole tens and each ten is printed once. With a delay of 10 s the slow
// build is silent at 9.9 s, prints 30% for 0.37 at 10.1 s, skips 0.38 as the same ten, then prints
// 40% for 0.45 and 90% for 0.96. The quick build ends at 3 s and prints nothing unless the delay
// is 0.
TEST(BuildProgress, PrinterSpeaksOnlyOnceABuildIsSlow) {
    // (seconds, fraction) as BuildProgress reports them: start, percents, end.
    const std::vector<std::pair<double, float>> quick = {{0, 0.0f}, {1, 0.25f}, {2, 0.5f}, {3, 0.99f}, {3, 1.0f}};
    const std::vector<std::pair<double, float>> slow = {{0, 0.0f},   {5, 0.2f},   {9.9, 0.36f}, {10.1, 0.37f},
                                                        {11, 0.38f}, {12, 0.45f}, {20, 0.96f},  {21, 1.0f}};
    EXPECT_EQ(Printed(10.0, quick), "");
    EXPECT_EQ(Printed(10.0, slow),
              "laststreets: building level 1 ... 30%\n"
              "laststreets: building level 1 ... 40%\n"
              "laststreets: building level 1 ... 90%\n"
              "laststreets: building level 1 ... 100%\n");
    EXPECT_EQ(Printed(0.0, quick),
              "laststreets: building level 1 ... 0%\n"
              "laststreets: building level 1 ... 20%\n"
              "laststreets: building level 1 ... 50%\n"
              "laststreets: building level 1 ... 90%\n"
              "laststreets: building level 1 ... 100%\n");
}

// Collects the percentages of one level's progress lines in the order they were printed; an empty
// result means no such line.
std::vector<int> PercentsIn(const std::string& output, int level) {
    std::vector<int> out;
    const std::regex line("laststreets: building level " + std::to_string(level) + " \\.\\.\\. ([0-9]+)%");
    // The iterator refers to both the text and the regex, so the regex is a named local and not a
    // temporary.
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

// Makes an empty settings file for a game process and returns its path. A mapSize of 0 writes no
// size keys, which leaves the level's own size in force.
std::string FreshStore(const std::string& name, int mapSize) {
    const std::string path = ProcessTempPath("ls_menu_progress_", name + ".db");
    // SQLite keeps -wal and -shm files beside a database; ones left from an earlier run would not
    // belong to the new file.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    SettingsStore store(path);
    if (mapSize > 0) {
        store.SetInt("gen_MapSizeWidth", mapSize);
        store.SetInt("gen_MapSizeHeight", mapSize);
    }
    store.Save();
    return path;
}

TEST(BuildProgress, ShippedLevelOneReportsItsWholeBuild) {
    struct Case {
        const char* what;
        int mapSize;  // 0: the level's own
    };
    for (const Case c : {Case{"level 1 as shipped", 0}, Case{"a 100 x 100 city", 100}}) {
        SCOPED_TRACE(c.what);
        const std::string settings = FreshStore(std::to_string(c.mapSize), c.mapSize);
        const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 7 --frames 2 --progress --settings " +
                                           settings);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<int> percents = PercentsIn(run.output, 1);
        // There are eleven possible lines, 0% to 100%. A fast stretch may skip some, but fewer
        // than six would mean large jumps.
        ASSERT_GE(percents.size(), 6u) << "every tenth of the build, not a jump to the end\n" << run.output;
        EXPECT_EQ(percents.front(), 0) << run.output;
        EXPECT_EQ(percents.back(), 100) << run.output;
        for (size_t i = 1; i < percents.size(); ++i) EXPECT_LT(percents[i - 1], percents[i]) << run.output;
        EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    }
}

// A file that cannot be opened gives an empty string, which the caller's size check then catches.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the same seed twice for four seconds, quiet and then with --progress, so a build changed by
// its own reporting shows as a difference between the dumps.
TEST(BuildProgress, SeededMatchIsTheSameWithProgressShown) {
    std::string dumps[2];
    for (int shown = 0; shown < 2; ++shown) {
        const std::string name = shown ? "shown" : "quiet";
        const std::string dump = ProcessTempPath("ls_menu_progress_", name + ".json");
        const std::string settings = FreshStore(name, 0);
        const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 7 --seconds 4 --settings " +
                                           settings + " --dump " + dump + (shown ? " --progress" : ""));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(PercentsIn(run.output, 1).empty(), !shown) << run.output;
        dumps[shown] = ReadFile(dump);
        // The dump names its store's path nowhere, so the two files compare byte for byte.
        ASSERT_GT(dumps[shown].size(), 1000u);
    }
    // Compared inside EXPECT_TRUE so that a mismatch prints this message; EXPECT_EQ would print
    // the contents of both dumps.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the dump changed with the progress shown";
}

}  // namespace
}  // namespace ls::test
