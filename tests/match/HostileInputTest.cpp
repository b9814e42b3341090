// Input that a player's tools, a damaged store or a typo can give the game: each is one clear
// line, either an error with exit status 2 before anything runs, or a warning and a match built
// within limits, and nothing stored is lost or moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/GameProcess.h"
#include "runtime/store/SettingsStore.h"

namespace {

using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
namespace fs = std::filesystem;

std::string TempPath(const std::string& name) { return ProcessTempPath("ls_hostile_", name); }

std::string FreshStore(const std::string& name, const std::map<std::string, int32_t>& values) {
    const std::string path = TempPath(name);
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    ls::SettingsStore store(path);
    for (const auto& [key, value] : values) store.SetInt(key, value);
    EXPECT_TRUE(store.Save());
    return path;
}

size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Stored generator values that cannot be built are clamped for the match with one warning per
// key; the store keeps what it had.
TEST(HostileInput, UnbuildableStoredMapSizesAndCountsAreClampedWithOneWarningEach) {
    const struct {
        const char* key;
        int32_t stored;
        const char* uses;  // the value the match uses, as the warning names it
    } cases[] = {
        {"gen_MapSizeWidth", 1, "uses 3 (from 3 to 200)"},
        {"gen_MapSizeWidth", 0, "uses 3"},
        {"gen_MapSizeHeight", -5, "uses 3"},
        {"gen_MapSizeHeight", INT_MIN, "uses 3"},
        {"gen_MapSizeWidth", INT_MAX, "uses 200"},
        {"gen_MapSizeHeight", 10000, "uses 200"},
        {"gen_HumansValue", 100000, "uses 20000 (at most 20000)"},
        {"gen_MapRoadIterations", INT_MAX, "uses 1000"},
    };
    for (const auto& c : cases) {
        const std::string store = FreshStore("clamp.db", {{c.key, c.stored}});
        const GameRun run =
            RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 1 --frames 3 --settings " + store);
        const std::string context = std::string(c.key) + " " + std::to_string(c.stored) + "\n" + run.output;
        EXPECT_EQ(run.status, 0) << context;
        EXPECT_EQ(Lines(run.output), 1u) << context;
        EXPECT_NE(run.output.find("warning: " + std::string(c.key) + " " + std::to_string(c.stored) + " cannot be built"),
                  std::string::npos) << context;
        EXPECT_NE(run.output.find(c.uses), std::string::npos) << context;
        EXPECT_EQ(ls::SettingsStore(store).GetInt(c.key), c.stored) << context;
    }
    // What can be built stays as stored, without a word.
    for (const auto& values : {std::map<std::string, int32_t>{{"gen_MapSizeWidth", 4}, {"gen_MapSizeHeight", 4}},
                               std::map<std::string, int32_t>{{"gen_MapRoadIterations", 0}, {"gen_HumansValue", 0}}}) {
        const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 1 --frames 3 --settings " +
                                           FreshStore("valid.db", values));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
    }
}

// Flags, scripts and files that cannot serve the run stop it before it starts, with one line.
TEST(HostileInput, BadFlagsScriptsAndFilesStopTheRunWithOneLine) {
    const std::string store = FreshStore("flags.db", {});
    const std::string folder = TempPath("folder");
    fs::create_directories(folder);
    const std::string text = TempPath("notes.txt");
    std::ofstream(text) << "not a settings store\n";
    const std::string base = std::string(LS_BINARY) + " --headless --level 1 --seed 1 ";
    const struct {
        std::string args;
        std::string expect;
    } cases[] = {
        {"--frames 3 --settings " + store + " --script /dev/zero", "/dev/zero: is larger than 16 MiB"},
        {"--frames 3 --settings " + store + " --script " + folder, folder + ": is a folder, not a script"},
        {"--dt 1e-30 --seconds 1 --settings " + store, "--dt takes seconds per frame, from 0.0001 to 1"},
        // A run of a day of game time: refused before a single frame is simulated.
        {"--seconds 86400 --settings " + store + " --dump " + folder + "/missing/state.json",
         "laststreets: --dump " + folder + "/missing/state.json: the folder " + folder + "/missing does not exist"},
        {"--frames 3 --settings ''", "--settings needs a path, not an empty one"},
        {"--frames 3 --settings " + text, "--settings " + text + " is not a settings store of this game"},
    };
    for (const auto& c : cases) {
        const GameRun run = RunGameCommand("timeout 60 " + base + c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_EQ(Lines(run.output), 1u) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expect), std::string::npos) << c.args << "\n" << run.output;
    }
    // The file that was not a store is where it was, as it was, and nothing was moved beside it.
    EXPECT_EQ(Slurp(text), "not a settings store\n");
    for (const auto& entry : fs::directory_iterator(fs::path(text).parent_path()))
        EXPECT_EQ(entry.path().string().find(text + ".broken"), std::string::npos) << entry.path();
}

// A level list that names a file which is not there is refused at once, not when a player
// presses Start and the game quits under him.
TEST(HostileInput, ALevelListNamingAMissingFileIsRefusedAtStart) {
    const fs::path data = TempPath("data");
    fs::create_directories(data / "levels");
    std::ofstream(data / "levels" / "index.json") << R"({"levels": ["levels/menu.json", "levels/gone.json"]})";
    std::ofstream(data / "levels" / "menu.json") << R"({"objects": []})";
    const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --frames 3 --data " + data.string() +
                                       " --settings " + FreshStore("levels.db", {}));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(Lines(run.output), 1u) << run.output;
    EXPECT_NE(run.output.find("levels/index.json: /levels/1: expected a level file: the file \"levels/gone.json\" does not exist"),
              std::string::npos) << run.output;
}

}  // namespace

// The windowed game on a machine that cannot show it: one line each, not a run nobody sees or a
// page of library noise.
TEST(HostileInput, NoDisplayNoOpenGlAndNoSoundDeviceEachSayOneLine) {
    const std::string game = std::string(LS_BINARY);
    if (RunGameCommand(game + " --help").output.find("--bench-figures") == std::string::npos)
        GTEST_SKIP() << "this build has no window";
    const std::string args = " --level 1 --frames 5 --settings " + FreshStore("window.db", {});
    // Under the sanitizers, the GL driver and D-Bus leave allocations at exit that the leak
    // checker cannot attribute; every other test checks our own code for leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    const GameRun noDisplay =
        RunGameCommand(env + "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " + game + args);
    EXPECT_EQ(noDisplay.status, 2) << noDisplay.output;
    EXPECT_EQ(Lines(noDisplay.output), 1u) << noDisplay.output;
    EXPECT_NE(noDisplay.output.find("laststreets: no display to open a window on"), std::string::npos) << noDisplay.output;

    if (RunGameCommand("command -v xvfb-run").status != 0) GTEST_SKIP() << "no xvfb-run for the window checks";
    const std::string xvfb = env + "env -u XDG_RUNTIME_DIR -u SDL_AUDIODRIVER xvfb-run -a -s '-screen 0 1280x720x24' timeout 60 ";
    // A virtual display shared with the other window tests can fail to start, or say something
    // of its own, when several start at once (two pick the same free display number): a run that
    // does not give the expected answer is tried again, and only three misses in a row count.
    auto underXvfb = [&](const std::string& command, auto expected) {
        GameRun run = RunGameCommand(command);
        for (int attempt = 0; attempt < 3 && !expected(run); ++attempt) run = RunGameCommand(command);
        return run;
    };
    const GameRun oldGl = underXvfb("MESA_GL_VERSION_OVERRIDE=3.0 " + xvfb + game + args, [](const GameRun& r) {
        return r.status == 2 && Lines(r.output) == 1 && r.output.find("no OpenGL 3.3") != std::string::npos;
    });
    EXPECT_EQ(oldGl.status, 2) << oldGl.output;
    EXPECT_EQ(Lines(oldGl.output), 1u) << oldGl.output;
    EXPECT_NE(oldGl.output.find("laststreets: no OpenGL 3.3 core context"), std::string::npos) << oldGl.output;

    // With a sound card the run says nothing; without one, the game's own warning is all.
    const GameRun plain = underXvfb(xvfb + game + args, [](const GameRun& r) {
        return r.status == 0 && (r.output.empty() || (Lines(r.output) == 1 && r.output.rfind("warning: no sound device", 0) == 0));
    });
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_LE(Lines(plain.output), 1u) << plain.output;
    if (!plain.output.empty()) {
        EXPECT_EQ(plain.output.rfind("warning: no sound device", 0), 0u) << plain.output;
    }
}
