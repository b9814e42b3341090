// The command line as a player's tools use it: exit statuses, one-line errors, and a state dump
// that repeats byte for byte for the same seed, script and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"

namespace {

using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;

const std::string kData = std::string(LS_TEST_DIR) + "/data";

std::string TempPath(const std::string& name) { return ProcessTempPath("ls_runner_", name); }

GameRun RunGame(const std::string& args) { return RunGameCommand(std::string(LS_BINARY) + " " + args); }

// A file that cannot be opened reads as an empty string, not as an error, so callers have to check
// for that themselves.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Headless runs also need a length, so callers add --frames. The runs share one settings file.
std::string Base() { return "--headless --data " + kData + " --settings " + TempPath("settings.db"); }

TEST(Runner, SameSeedScriptAndLevelGiveTheSameDumpBytes) {
    // The 150 frames have to reach past the last script line at 1.5 s and the second ping at 2 s.
    const std::string script = Write("det.script", "0.5 tap 100 200\n1 key Escape\n1.5 scroll 0.3\n");
    const std::string a = TempPath("a.json"), b = TempPath("b.json"), c = TempPath("c.json");
    for (const auto& out : {a, b})
        ASSERT_EQ(RunGame(Base() + " --level 1 --seed 42 --frames 150 --script " + script + " --dump " + out).status, 0);
    ASSERT_EQ(RunGame(Base() + " --level 1 --seed 43 --frames 150 --script " + script + " --dump " + c).status, 0);
    const std::string da = Slurp(a);
    // Two missing dumps would both read as empty and pass as equal.
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, Slurp(b));
    EXPECT_NE(da, Slurp(c));  // the seed reaches the game's draws

    const auto j = nlohmann::json::parse(da);
    EXPECT_EQ(j["frame"], 150);
    EXPECT_EQ(j["level"], 1);
    // Looked up by position, so these checks depend on the order of objects and components in
    // level 1.
    const auto& mover = j["objects"][0]["components"][0];
    EXPECT_EQ(mover["class"], "SampleMover");
    EXPECT_EQ(mover["partner"], j["objects"][1]["id"]);  // references dump as ids
    EXPECT_EQ(mover["pings"], 2);                       // partner pinged at 1 s and 2 s
    for (const char* key : {"speed", "radius", "beats", "angle"}) EXPECT_TRUE(mover.contains(key)) << key;
}

TEST(Runner, BadFlagsScriptsAndDataExitWithStatusTwoAndOneLine) {
    struct Case {
        std::string args;
        std::string expect;  // a part of the one line
    };
    const std::string badLine = Write("bad.script", "# fine\n1 tap 10\n");
    const std::string badCall = Write("call.script", "0 call Nobody.Method\n");
    // This path is never created.
    const std::string badData = TempPath("nodata");
    const std::string noWidget = Write("nowidget.script", "0.2 click Nowhere\n");
    const Case cases[] = {
        {"--bogus", "unknown option \"--bogus\""},
        {"--headless", "--headless needs --frames N or --seconds T"},
        {Base() + " --frames 1 --dt 0", "--dt takes seconds per frame"},
        {Base() + " --frames 1 --level 9", "--level 9: the game has levels 0 to 2"},
        {Base() + " --frames 1 --script " + badLine, ":2: expected tap X Y in \"1 tap 10\""},
        {Base() + " --frames 5 --level 1 --script " + badCall, "there is no class \"Nobody\""},
        {"--headless --frames 1 --data " + badData, "the data folder does not exist"},
        {Base() + " --frames 30 --level 2 --script " + noWidget, "there is none called \"Nowhere\""},
    };
    for (const Case& c : cases) {
        const GameRun r = RunGame(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.args << "\n" << r.output;
        // Exactly one line break in the whole output, so any extra log line fails the case as
        // well.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

// A scripted click lands on the widget wherever the canvas puts it, at any window size, and a
// tap beside it reaches nothing.
TEST(Runner, ClickPressesTheNamedWidgetAndATapBesideItDoesNot) {
    // The same coordinates serve both window sizes although 1490 lies beyond a width of 800, so
    // they cannot be plain window pixels. The click finds the widget by name, one tap hits it and
    // the other lands beside it, which makes two pings.
    const std::string script = Write("click.script", "0.2 click Go\n0.5 tap 1490 850\n0.8 tap 1600 850\n");
    for (const char* size : {"1920x1080", "800x600"}) {
        // A dump for each size, so the second run cannot be judged by the file of the first.
        const std::string out = TempPath(std::string("click_") + size + ".json");
        const GameRun r = RunGame(Base() + " --level 2 --size " + size + " --frames 60 --script " + script + " --dump " + out);
        // Stops here on failure, since parsing a dump that was not written would throw and hide
        // the game's own message.
        ASSERT_EQ(r.status, 0) << r.output;
        const auto j = nlohmann::json::parse(Slurp(out));
        EXPECT_EQ(j["objects"][0]["components"][0]["pings"], 2) << size;  // the click and the tap inside
    }
}

TEST(Runner, HelpAndVersionSucceed) {
    // Neither flag needs a data folder or a number of frames.
    EXPECT_EQ(RunGame("--version").status, 0);
    const GameRun help = RunGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

}  // namespace
