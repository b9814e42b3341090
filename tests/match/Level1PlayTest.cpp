// Level 1 played headless from a script, as a player would: the lines the console shows after
// each step, and the state at the end of a match whose time has run out.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

const std::string kScript = std::string(LS_TEST_DIR) + "/level1.script";

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "ls_level1_" + std::to_string(::getpid()) + "_" + name;
}

// Runs level 1 for `seconds` with the script and a fresh settings store; the dump, or null.
json Play(const std::string& seconds, std::string& output) {
    const std::string dump = TempPath("dump.json"), settings = TempPath("settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const std::string cmd = std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds " + seconds +
                            " --script " + kScript + " --dump " + dump + " --settings " + settings + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    output.clear();
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    const int raw = ::pclose(p);
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return nullptr;
    std::ifstream in(dump);
    return json::parse(in, nullptr, false);
}

const json* Component(const json& dump, const std::string& cls) {
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["class"] == cls) return &c;
    return nullptr;
}

const json* Object(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

TEST(Level1Play, EachStepOfTheScriptShowsItsConsoleLine) {
    struct Step {
        const char* seconds;  // just after the step's tap (run time; the pause makes game time lag)
        const char* line;
    };
    const Step steps[] = {
        {"0.6", "error - no such unit id"},
        {"1.6", "placed unit Soldier"},
        {"3.1", "placed unit Mines"},
        {"3.6", "remove unit Mines"},
        {"4.6", "error - restricted tag Water"},
        {"5.1", "error - restricted tag LevelBorder"},
        {"5.6", "error - restricted tag UI"},
        {"6.6", "placed unit C4"},
        {"7.6", "placed unit Snipers"},
        {"8.6", "placed unit Hummer"},
        {"9.1", "error - unit is used"},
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
    EXPECT_EQ(game["RoundTime"], 0.0);
    EXPECT_GT(pausedClock, 170.0);
    EXPECT_EQ(end["timeScale"], 1.0);
    const bool won = game["HumanSaved"].get<int>() >= game["HumanSaveGoal"].get<int>();
    EXPECT_EQ((*Object(end, "WinPanel"))["active"].get<bool>(), won);
    EXPECT_EQ((*Object(end, "LoosePanel"))["active"].get<bool>(), !won);
    EXPECT_TRUE((*Object(end, "EndPanel"))["active"].get<bool>());
    EXPECT_EQ(end["store"]["TotalGamePlayed"], 1);
    EXPECT_EQ(end["store"]["GamePoints"], game["currentScore"]);

    // What stands on the map: the roster's records of template-0 instances.
    const json& units = *Component(end, "UnitController");
    std::map<std::string, size_t> placed;
    for (const json& u : units["GameUnits"]) placed[u["Unit_name"]] = u["Unit_object_list"].size();
    const std::map<std::string, size_t> expected = {
        {"Helicopter", 1}, {"Soldier", 2}, {"Snipers", 1}, {"Hummer", 1}, {"Hazards", 1},
        {"Mines", 1},      {"C4", 0},      {"AirStrike", 1}, {"Artillery", 1},
    };
    EXPECT_EQ(placed, expected);
}

}  // namespace
