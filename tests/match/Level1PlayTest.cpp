// Level 1 played headless from a script, as a player would: the lines the console shows after
// each step, the state at the end of a match whose time has run out, and an outbreak left to
// itself on a bigger city.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/store/SettingsStore.h"
#include "common/DumpLookup.h"
#include "common/GameProcess.h"

namespace {

using ls::test::Component;
using ls::test::Object;
using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

const std::string kScript = std::string(LS_TEST_DIR) + "/level1.script";

std::string TempPath(const std::string& name) { return ProcessTempPath("ls_level1_", name); }

struct PlayRun {
    std::string seconds;
    std::string script = kScript;
    std::string seed = "11";
    std::map<std::string, int32_t> settings;  // what the main menu would have stored
};

// Runs level 1 with a fresh settings store holding only `settings`; the dump, or null.
json Play(const PlayRun& run, std::string& output) {
    const std::string dump = TempPath("dump.json"), settings = TempPath("settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    if (!run.settings.empty()) {
        ls::SettingsStore store(settings);
        for (const auto& [key, value] : run.settings) store.SetInt(key, value);
        if (!store.Save()) return nullptr;
    }
    const std::string cmd = std::string(LS_BINARY) + " --headless --level 1 --seed " + run.seed + " --seconds " +
                            run.seconds + " --script " + run.script + " --dump " + dump + " --settings " + settings;
    const GameRun game = RunGameCommand(cmd);
    output = game.output;
    if (game.status != 0) return nullptr;
    std::ifstream in(dump);
    return json::parse(in, nullptr, false);
}

json Play(const std::string& seconds, std::string& output) {
    PlayRun run;
    run.seconds = seconds;
    return Play(run, output);
}

size_t CountTopLevel(const json& dump, const std::string& name) {
    size_t n = 0;
    for (const json& o : dump["objects"])
        if (o["parent"].is_null() && o["name"] == name) ++n;
    return n;
}

TEST(Level1Play, EachStepOfTheScriptShowsItsConsoleLine) {
    struct Step {
        const char* seconds;  // just after the step's tap (run time; the pause makes game time lag)
        const char* line;
    };
    const Step steps[] = {
        {"0.6", "error - no such unit id"},
        {"1.6", "placed unit Soldier"},
        {"2.1", "placed unit Soldier"},
        {"3.1", "placed unit Mines"},
        {"3.6", "remove unit Mines"},
        {"4.6", "error - restricted tag Water"},
        {"5.1", "error - restricted tag LevelBorder"},
        {"5.6", "error - restricted tag UI"},
        {"6.6", "placed unit C4"},
        {"7.6", "placed unit Snipers"},
        {"8.6", "placed unit Hummer"},
        {"9.1", "error - unit is used"},
        // The helicopter's button does not answer before the start: the vehicle stays selected.
        {"10.1", "error - unit is used"},
        {"11.1", "error - no space for unit"},
        {"36.6", "placed unit Helicopter"},
        {"46.6", "placed unit AirStrike"},
        {"47.1", "error - unit is not ready"},
        {"56.6", "placed unit Artillery"},
        {"61.6", "placed unit Hazards"},
    };
    for (const Step& s : steps) {
        std::string output;
        const json dump = Play(s.seconds, output);
        ASSERT_TRUE(dump.is_object()) << s.seconds << ": " << output;
        const json* console = Component(dump, "GameConsole");
        ASSERT_NE(console, nullptr);
        EXPECT_EQ((*console)["lastMessage"], s.line) << "at " << s.seconds << " s";
    }
}

TEST(Level1Play, PauseStopsTheClockAndTheMatchEndsWhenTheTimeRunsOut) {
    std::string output;
    const json paused = Play("15", output);  // Escape at 14 s, resumed at 16 s
    ASSERT_TRUE(paused.is_object()) << output;
    EXPECT_EQ(paused["timeScale"], 0.0);
    const double pausedClock = (*Component(paused, "GameController"))["RoundTime"];
    const json* menu = Object(paused, "UI_Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE((*menu)["active"].get<bool>());

    const json end = Play("200", output);
    ASSERT_TRUE(end.is_object()) << output;
    const json& game = *Component(end, "GameController");
    EXPECT_TRUE(game["GameStarted"].get<bool>());
    EXPECT_TRUE(game["GameOver"].get<bool>());
    // The clock runs out, unless the last civilian went first: then the match ended there.
    if (game["RoundTime"] != 0.0) {
        EXPECT_TRUE((*Component(end, "UnitController"))["Humans"].empty());
    }
    EXPECT_GT(pausedClock, 170.0);
    EXPECT_EQ(end["timeScale"], 1.0);
    const bool won = game["HumanSaved"].get<int>() >= game["HumanSaveGoal"].get<int>();
    EXPECT_EQ((*Object(end, "WinPanel"))["active"].get<bool>(), won);
    EXPECT_EQ((*Object(end, "LoosePanel"))["active"].get<bool>(), !won);
    EXPECT_TRUE((*Object(end, "EndPanel"))["active"].get<bool>());
    // A 12 x 12 city asks for 2 x (12 + 12) - 8 saved civilians.
    EXPECT_EQ(game["HumanSaveGoal"], 40);
    // The match went into the lifetime totals as the end panel shows it (the units fight on
    // behind the panel, and their kills count no more).
    auto statistic = [&](const char* label) {
        for (const json& c : (*Object(end, label))["components"])
            if (c["class"] == "Text") return std::stoi(c["text"].get<std::string>());
        return -1;
    };
    EXPECT_EQ(end["store"]["TotalGamePlayed"], 1);
    EXPECT_EQ(end["store"]["GamePoints"], game["currentScore"]);
    EXPECT_EQ(end["store"]["GamePoints"], statistic("StatisticScore"));
    EXPECT_EQ(end["store"]["HumansSaved"], statistic("StatisticHumanSaved"));
    EXPECT_EQ(end["store"]["ZombiesKilled"], statistic("StatisticZombiesKilled"));
    EXPECT_EQ((*Component(end, "GameConsole"))["lastMessage"], "placed unit Hazards");

    // What stands on the map: the roster's records of template-0 instances. The air strike and
    // the barrage are gone once their shells are down; whether the mine has gone off depends on
    // whether anyone walked that road (the explosives' own test sees one go off).
    const json& units = *Component(end, "UnitController");
    std::map<std::string, size_t> placed;
    for (const json& u : units["GameUnits"]) placed[u["Unit_name"]] = u["Unit_object_list"].size();
    // Soldiers and the vehicle fight: bitten soldiers and a wrecked vehicle leave the map. And
    // whether the helicopter still loads at the end or has flown out depends on how the fight
    // near its zone went (a zombie coming close sends it off early).
    EXPECT_LE(placed["Soldier"], 2u);
    EXPECT_LE(placed["Hummer"], 1u);
    EXPECT_LE(placed["Helicopter"], 1u);
    EXPECT_LE(placed["Mines"], 1u);
    for (const char* fighting : {"Soldier", "Hummer", "Helicopter", "Mines"}) placed.erase(fighting);
    const std::map<std::string, size_t> expected = {
        {"Snipers", 1}, {"Hazards", 1}, {"C4", 0}, {"AirStrike", 0}, {"Artillery", 0},
    };
    EXPECT_EQ(placed, expected);
}

// A 20 x 20 city chosen in the menu, the match started and no unit placed: over two minutes of game
// time the horde that the start releases, the spawners and the bites turn the civilians into
// zombies. Nobody is shot or saved, and a
// bite counts as no kill, so the match's counters stay at 0. The camera may pan over the whole
// bigger city.
TEST(Level1Play, AnOutbreakLeftAloneTurnsTheCityWithoutCountingKills) {
    const std::string script = TempPath("start.script");
    std::ofstream(script) << "1.0 click StartButton\n";
    PlayRun run{"0.9", script, "5", {{"gen_MapSizeWidth", 20}, {"gen_MapSizeHeight", 20}}};
    std::string output;
    const json before = Play(run, output);
    ASSERT_TRUE(before.is_object()) << output;
    const json& map = (*Component(before, "GameMapGenerator"))["map"];
    ASSERT_EQ(map["width"], 20);
    ASSERT_EQ(map["height"], 20);
    // The assembly's civilians: the same number on every inner road cell.
    size_t roadCells = 0;
    for (int x = 1; x < 19; ++x)
        for (int y = 1; y < 19; ++y) roadCells += map["chunkType"][x][y] == 1;
    const size_t civilians = CountTopLevel(before, "Civilian");
    EXPECT_GT(roadCells, 0u);
    EXPECT_EQ(civilians, roadCells * map["humansPerChunk"].get<size_t>());
    EXPECT_EQ(CountTopLevel(before, "Zombie"), 0u);
    EXPECT_EQ((*Component(before, "UnitController"))["Humans"].size(), civilians);

    // The props stay on the south border's middle cell (0, -100), and the horde waits on a road.
    const json& pond = (*Object(before, "Pond"))["position"];
    EXPECT_EQ(pond[0], -20.0);
    EXPECT_EQ(pond[2], -100.0);
    const json& horde = (*Object(before, "HordeRoad"))["position"];
    const int hx = static_cast<int>(std::lround(horde[0].get<double>() / 10.0)) + 10;
    const int hy = static_cast<int>(std::lround(horde[2].get<double>() / 10.0)) + 10;
    ASSERT_TRUE(hx > 0 && hx < 19 && hy > 0 && hy < 19) << horde;
    EXPECT_EQ(map["chunkType"][hx][hy], 1) << horde;
    ASSERT_NE(Object(before, "Horde"), nullptr);

    // Cells run from -105 to 95 on both axes; the view's centre may go 5 past the edge, and the
    // rig stands 56 behind the point it looks at.
    const json& handler = *Component(before, "CameraHandler");
    EXPECT_NEAR(handler["BoundsX"][0].get<double>(), -110.0, 0.5);
    EXPECT_NEAR(handler["BoundsX"][1].get<double>(), 100.0, 0.5);
    EXPECT_NEAR(handler["BoundsZ"][0].get<double>(), -110.0 - 56.0, 0.5);
    EXPECT_NEAR(handler["BoundsZ"][1].get<double>(), 100.0 - 56.0, 0.5);

    size_t lastCivilians = civilians, lastZombies = 0;
    for (const char* seconds : {"61", "121"}) {  // 60 and 120 s of game time after the start
        run.seconds = seconds;
        const json after = Play(run, output);
        ASSERT_TRUE(after.is_object()) << output;
        const json& game = *Component(after, "GameController");
        EXPECT_TRUE(game["GameStarted"].get<bool>()) << seconds;
        EXPECT_FALSE(game["GameOver"].get<bool>()) << seconds;
        EXPECT_EQ(game["HumanKilled"], 0) << seconds;
        EXPECT_EQ(game["ZombiesKilled"], 0) << seconds;
        EXPECT_EQ(game["HumanSaved"], 0) << seconds;
        EXPECT_EQ(Object(after, "Horde"), nullptr) << "the group spawner goes once its group is out";
        const size_t nowCivilians = CountTopLevel(after, "Civilian"), nowZombies = CountTopLevel(after, "Zombie");
        EXPECT_LT(nowCivilians, lastCivilians) << "civilians at " << seconds << " s";
        EXPECT_GT(nowZombies, lastZombies) << "zombies at " << seconds << " s";
        // The roster's live lists follow the scene.
        const json& units = *Component(after, "UnitController");
        EXPECT_EQ(units["Humans"].size(), nowCivilians) << seconds;
        EXPECT_EQ(units["Zombies"].size(), nowZombies) << seconds;
        lastCivilians = nowCivilians;
        lastZombies = nowZombies;
    }
}

}  // namespace

// Scripts place units by world point: a tap lands where the camera shows the point now, and a
// point that a tap could not reach is a one-line script error, never a silent miss.
TEST(Level1Play, ATapOnAWorldPointPlacesThereAndAnUnseenPointIsAScriptError) {
    const std::string script = TempPath("world.script");
    std::ofstream(script) << "0.5 click ButtonSoldier\n1.0 tapworld 10 0 5\n1.5 tapworld 10 0 -5\n";
    std::string output;
    PlayRun run;
    run.seconds = "2";
    run.script = script;
    const json dump = Play(run, output);
    ASSERT_FALSE(dump.is_null()) << output;
    std::vector<std::pair<float, float>> placed;
    for (const json& o : dump["objects"])
        if (o["parent"].is_null() && o["name"] == "Soldier") placed.emplace_back(o["position"][0], o["position"][2]);
    ASSERT_EQ(placed.size(), 2u) << output;
    EXPECT_NEAR(placed[0].first, 10.0f, 0.05f);
    EXPECT_NEAR(placed[0].second, 5.0f, 0.05f);
    EXPECT_NEAR(placed[1].second, -5.0f, 0.05f);

    const struct {
        const char* line;
        const char* expect;
    } unseen[] = {
        {"1 tapworld 100000 0 0", "(100000, 0, 0) is off screen"},
        {"1 downworld 10 0 -5000", "is off screen"},
        {"1 tapworld 10 -5 5", "(10, -5, 5) is hidden behind \"CityRoad"},
        {"1 upworld 10 -3 -5", "is hidden behind"},
    };
    for (const auto& c : unseen) {
        std::ofstream(script) << c.line << "\n";
        const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds 2 --script " +
                                           script + " --settings " + TempPath("unseen.db"));
        EXPECT_EQ(run.status, 2) << c.line << "\n" << run.output;
        EXPECT_NE(run.output.find(std::string("script line 1: expected a world point that the main camera shows, ")),
                  std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.expect), std::string::npos) << c.line << "\n" << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}
