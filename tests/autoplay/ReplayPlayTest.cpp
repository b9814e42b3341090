// Replays of whole matches on the shipped level 1: recorded beside the settings store, played
// back to the same bytes, changed by a changed input, refused in one line when damaged, foreign
// or from another build, and watched again from the end panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"
#include "runtime/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

const std::string kLevel1Script = std::string(LS_TEST_DIR) + "/../match/level1.script";

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A folder of this test's own: its settings store, and the replays beside it.
fs::path Folder(const std::string& name) {
    const fs::path f = ProcessTempPath("ls_replay_", name);
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
}

std::vector<fs::path> Replays(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder / "replays", ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

GameRun Game(const std::string& args) { return RunGameCommand(std::string(LS_BINARY) + " " + args); }

struct Original {
    std::string args;                          // how the match is driven
    std::map<std::string, int32_t> settings;   // what the menu had stored before
};

TEST(Replay, PlaybackEndsInTheSameStateByteForByte) {
    const Original cases[] = {
        {"--seed 11 --seconds 200 --script " + kLevel1Script, {}},
        // A 9 x 9 city chosen in the menu, totals of earlier matches, the autoplay player.
        {"--seed 5 --seconds 186 --autoplay sensible", {{"gen_MapSizeWidth", 9}, {"gen_MapSizeHeight", 9}, {"TotalGamePlayed", 4}}},
    };
    int n = 0;
    for (const Original& c : cases) {
        const fs::path folder = Folder("same" + std::to_string(n++));
        const std::string settings = (folder / "settings.db").string();
        if (!c.settings.empty()) {
            ls::SettingsStore store(settings);
            for (const auto& [k, v] : c.settings) store.SetInt(k, v);
            ASSERT_TRUE(store.Save());
        }
        const std::string a = (folder / "a.json").string(), b = (folder / "b.json").string();
        const GameRun original = Game("--headless --level 1 " + c.args + " --settings " + settings + " --dump " + a);
        ASSERT_EQ(original.status, 0) << original.output;
        const auto replays = Replays(folder);
        ASSERT_EQ(replays.size(), 1u) << c.args;
        const GameRun playback = Game("--headless --replay " + replays[0].string() + " --dump " + b);
        ASSERT_EQ(playback.status, 0) << playback.output;
        const std::string da = Slurp(a);
        EXPECT_GT(da.size(), 10000u);
        EXPECT_TRUE(da == Slurp(b)) << c.args;
        // Watching records nothing, and the player's store is not the one it plays on.
        EXPECT_EQ(Replays(folder).size(), 1u);
        const json end = json::parse(da);
        EXPECT_EQ(end["store"]["TotalGamePlayed"], (c.settings.count("TotalGamePlayed") ? 4 : 0) + 1);
        ls::SettingsStore after(settings);
        EXPECT_EQ(after.GetInt("TotalGamePlayed"), end["store"]["TotalGamePlayed"].get<int>());
        EXPECT_EQ(playback.output.find("has no receiver"), std::string::npos) << playback.output;
    }
}

TEST(Replay, AChangedInputChangesTheEnd) {
    const fs::path folder = Folder("changed");
    const std::string settings = (folder / "settings.db").string();
    const std::string a = (folder / "a.json").string(), b = (folder / "b.json").string();
    ASSERT_EQ(Game("--headless --level 1 --seed 11 --seconds 200 --script " + kLevel1Script + " --settings " + settings +
                   " --dump " + a).status,
              0);
    const auto replays = Replays(folder);
    ASSERT_EQ(replays.size(), 1u);
    // The first soldier's tap (1.5 s: frames 90 and 91) lands 40 pixels further left.
    std::string text = Slurp(replays[0].string());
    for (const char* from : {"90 down 1075 587", "91 up 1075 587"}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << "\n" << text.substr(0, 600);
        text.replace(at, std::string(from).size(), std::string(from).replace(std::string(from).find("1075"), 4, "1035"));
    }
    const std::string changed = (folder / "changed.lsreplay").string();
    std::ofstream(changed, std::ios::binary) << text;
    const GameRun playback = Game("--headless --replay " + changed + " --dump " + b);
    ASSERT_EQ(playback.status, 0) << playback.output;
    const json da = json::parse(Slurp(a)), db = json::parse(Slurp(b));
    EXPECT_NE(da, db);
    EXPECT_EQ(db["frame"], da["frame"]);
}

TEST(Replay, DamagedForeignOrOtherBuildReplaysAreOneLineAndExitTwo) {
    const fs::path folder = Folder("refused");
    const std::string settings = (folder / "settings.db").string();
    ASSERT_EQ(Game("--headless --level 1 --seed 2 --seconds 2 --settings " + settings).status, 0);
    const auto replays = Replays(folder);
    ASSERT_EQ(replays.size(), 1u);
    const std::string good = Slurp(replays[0].string());
    auto with = [&](const std::string& name, const std::string& text) {
        const std::string p = (folder / name).string();
        std::ofstream(p, std::ios::binary) << text;
        return p;
    };
    auto swapLine = [&](const std::string& head, const std::string& line) {
        std::string s = good;
        const size_t at = s.find("\n" + head + " ") + 1;
        return s.replace(at, s.find('\n', at) - at, line);
    };
    struct Case {
        std::string args;
        std::string says;
    };
    const std::string dump = (folder / "never.json").string();
    const Case cases[] = {
        {"--replay " + with("half.lsreplay", good.substr(0, good.size() / 2)), "damaged replay (line"},
        {"--replay " + settings, "is not a replay of this game"},
        {"--replay " + with("noise.lsreplay", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)), "is not a replay of this game"},
        {"--replay " + with("older.lsreplay", swapLine("build", "build 00000000deadbeef")),
         "was recorded by another build of the game (00000000dead, this is "},
        {"--replay " + with("data.lsreplay", swapLine("data", "data 0123456789abcdef")), "was recorded with other game data"},
        {"--replay " + folder.string(), "is a folder, not a replay"},
        {"--replay " + (folder / "missing.lsreplay").string(), "cannot be read"},
        {"--replay " + replays[0].string() + " --seed 3", "--replay brings its own level, seed and frame time"},
        {"--replay " + replays[0].string() + " --settings " + settings, "never on a store of yours"},
    };
    for (const Case& c : cases) {
        const GameRun run = Game("--headless " + c.args + " --dump " + dump);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_FALSE(fs::exists(dump)) << c.args;
    }
}

TEST(Replay, AScriptThatCallsMethodsDirectlyLeavesNoReplay) {
    const fs::path folder = Folder("calls");
    std::ofstream(folder / "calls.script") << "0.5 call GameController.StartGame\n";
    const GameRun run = Game("--headless --level 1 --seed 2 --seconds 2 --script " + (folder / "calls.script").string() +
                             " --settings " + (folder / "settings.db").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Replays(folder).empty());
}

// The top-level objects by name and place, and the match's counters: what a viewer sees.
json Seen(const json& dump) {
    std::vector<std::string> objects;
    char at[96];
    for (const json& o : dump["objects"]) {
        if (!o["parent"].is_null()) continue;
        std::snprintf(at, sizeof at, " %.4f %.4f %.4f", o["position"][0].get<double>(), o["position"][1].get<double>(),
                      o["position"][2].get<double>());
        objects.push_back(o["name"].get<std::string>() + at);
    }
    std::sort(objects.begin(), objects.end());
    json game;
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["class"] == "GameController")
                for (const char* k : {"RoundTime", "HumanSaved", "HumanKilled", "ZombiesKilled", "GameOver", "currentScore"}) game[k] = c[k];
    return {{"objects", objects}, {"game", game}, {"level", dump["level"]}};
}

// The way a player gets to a match: the menu's start button loads level 1 in the middle of the
// run. The match is recorded from that load and plays back from a fresh start to the same state
// (object ids and the run's frame count differ: the menu came first).
TEST(Replay, AMatchStartedFromTheMenuPlaysBackTheSame) {
    const fs::path folder = Folder("menu");
    std::ostringstream script;
    script << "0.5 click ButtonStart\n";
    // The player's level 1 script a second later, up to the start and a pause: the roster the
    // menu leaves may differ from a fresh store's, and its later buttons with it.
    std::istringstream lines(Slurp(kLevel1Script));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.find("world") != std::string::npos) continue;
        const size_t space = line.find(' ');
        const double at = std::stod(line.substr(0, space));
        if (at <= 16.0) script << at + 1.0 << line.substr(space) << "\n";
    }
    const std::string scriptPath = (folder / "menu.script").string();
    std::ofstream(scriptPath) << script.str();
    const std::string a = (folder / "a.json").string(), b = (folder / "b.json").string();
    const GameRun original = Game("--headless --level 0 --seed 4 --seconds 100 --script " + scriptPath + " --settings " +
                                  (folder / "settings.db").string() + " --dump " + a);
    ASSERT_EQ(original.status, 0) << original.output;
    const auto replays = Replays(folder);
    ASSERT_EQ(replays.size(), 1u);
    const GameRun playback = Game("--headless --replay " + replays[0].string() + " --dump " + b);
    ASSERT_EQ(playback.status, 0) << playback.output;
    const json da = json::parse(Slurp(a)), db = json::parse(Slurp(b));
    EXPECT_EQ(da["level"], 1);
    EXPECT_EQ(Seen(db), Seen(da));
    EXPECT_EQ(db["store"], da["store"]);
    EXPECT_GT(Seen(da)["game"]["ZombiesKilled"].get<int>(), 0);
}

TEST(Replay, WatchReplayOnTheEndPanelPlaysTheMatchAgainThenGoesToTheMenu) {
    const fs::path folder = Folder("watch");
    const std::string script = (folder / "watch.script").string();
    // The scripted match ends at 194 s of run time (a 2 s pause); then the end panel's button.
    std::ofstream(script) << Slurp(kLevel1Script) << "200 click WatchReplayButton\n";
    // The press at 200 s (frame 12000) and the click on its release end the recording: 12002 frames.
    constexpr int kRecorded = 12002, kLook = 11990;
    auto run = [&](const std::string& name, int frames) {
        const fs::path f = folder / name;
        fs::create_directories(f);
        const std::string dump = (f / "dump.json").string();
        const GameRun r = Game("--headless --level 1 --seed 11 --frames " + std::to_string(frames) + " --script " + script +
                               " --settings " + (f / "settings.db").string() + " --dump " + dump);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("has no receiver"), std::string::npos) << r.output;
        return json::parse(Slurp(dump), nullptr, false);
    };
    const json original = run("original", kLook + 1);
    const json watched = run("watched", kRecorded + kLook + 1);
    ASSERT_TRUE(original.is_object() && watched.is_object());
    EXPECT_TRUE(Seen(original)["game"]["GameOver"].get<bool>());
    EXPECT_EQ(Seen(watched), Seen(original));
    // The watched match counted nowhere: the store has the one match played.
    EXPECT_EQ(watched["store"]["TotalGamePlayed"], 1);
    const json after = run("after", 2 * kRecorded + 5);
    EXPECT_EQ(after["level"], 0);
    EXPECT_EQ(after["store"]["TotalGamePlayed"], 1);
    EXPECT_EQ(Replays(folder / "after").size(), 1u);
}

}  // namespace
