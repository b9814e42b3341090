// The shipped campaign played headless: every level after the first builds its own city whatever
// the menu last stored and leaves those choices alone, shows its intro in the player's language,
// and is lost when nothing is placed; level 1 ends once its last civilian is gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/DumpLookup.h"
#include "common/GameProcess.h"
#include "runtime/store/SettingsStore.h"

namespace {

using ls::test::Component;
using ls::test::ComponentIn;
using ls::test::GameRun;
using ls::test::Object;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

// The tests run the game binary as a separate process and judge it by the JSON dump it leaves and
// by its console output. Play prepares a settings database, builds the command line, runs it and
// returns both results. The expected numbers are read from the level files through CampaignLevels,
// so most checks follow a level when it is retuned. Two parameterised suites repeat their tests,
// one for each campaign level and one for each pair of level and winning seed. LS_TEST_DIR and
// LS_BINARY must be defined by the build.
const std::string kData = std::string(LS_TEST_DIR) + "/../../data/";

// Parsing runs with exceptions off: a file that is absent or malformed yields a discarded value
// instead of a throw, and is_object() is false for it.
json ReadJson(const std::string& relative) {
    std::ifstream in(kData + relative);
    return json::parse(in, nullptr, false);
}

std::string TempPath(const std::string& name) { return ProcessTempPath("ls_campaign_", name); }


// A level's own numbers, as its files give them.
struct Level {
    // The place in the levels array of index.json, which is also the number passed to --level.
    int index = 0;
    std::string file;
    json controller;  // GameController
    json generator;   // GameMapGenerator
    json lighting;    // GameMapOther
    json intro;       // the goal line's UITextLanguage
};

std::vector<Level> CampaignLevels() {
    std::vector<Level> out;
    const json index = ReadJson("levels/index.json");
    // Entries 0 and 1 are the menu and level 1, as the first test checks, so the campaign levels
    // proper begin at 2.
    for (size_t i = 2; i < index["levels"].size(); ++i) {
        Level l;
        l.index = static_cast<int>(i);
        l.file = index["levels"][i];
        const json level = ReadJson(l.file);
        // A copy, because the objects of the level's parts are appended to it; the searches below
        // then cover the level and its parts together.
        json objects = level["objects"];
        for (const json& part : level["parts"]) {
            const json doc = ReadJson(part);
            for (const json& o : doc["objects"]) objects.push_back(o);
        }
        // Each pair names a field of l and the class that fills it. The component is copied, since
        // the pointer leads into objects, which lives for this pass of the loop only.
        for (auto [field, cls] : {std::pair{&l.controller, "GameController"}, std::pair{&l.generator, "GameMapGenerator"},
                                  std::pair{&l.lighting, "GameMapOther"}}) {
            const json* c = ComponentIn(objects, cls);
            // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
            // The field then stays null.
            EXPECT_NE(c, nullptr) << l.file << " has no " << cls;
            if (c) *field = *c;
        }
        // The path goes by position: the card's first child holds the lines, and the third
        // component of Goal holds the text. Reordering either in the level data breaks this
        // lookup. With no card, intro stays null and the first test reports it.
        for (const json& o : objects)
            if (o["name"] == "LevelIntroCard")
                for (const json& line : o["children"][0]["children"])
                    if (line["name"] == "Goal") l.intro = line["components"][2]["_Text"];
        out.push_back(l);
    }
    return out;
}

// output is filled even when the run fails, so a test can print it when there is no dump to look
// at.
struct Played {
    json dump;
    std::string output;
};

// One headless run of `level` from a store holding `settings`; the dump is null when it failed.
Played Play(int level, const std::string& seconds, const std::string& script, const std::map<std::string, int32_t>& settings,
         const std::string& seed = "3") {
    const std::string dump = TempPath("dump.json"), db = TempPath("settings.db");
    // Tests call Play more than once with the same paths. A dump left from the run before would
    // otherwise be read as the result of a run that wrote none.
    std::remove(dump.c_str());
    // The -wal and -shm files are SQLite's companions to the database and have to go along with
    // it, or old pages could meet the new file.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((db + suffix).c_str());
    {
        // The block closes the store before the game opens the same file.
        ls::SettingsStore store(db);
        for (const auto& [key, value] : settings) store.SetInt(key, value);
        store.Save();
    }
    std::string cmd = std::string(LS_BINARY) + " --headless --level " + std::to_string(level) + " --seed " + seed +
                      " --seconds " + seconds + " --dump " + dump + " --settings " + db;
    if (!script.empty()) cmd += " --script " + script;
    const GameRun game = RunGameCommand(cmd);
    Played r;
    r.output = game.output;
    // A failed run returns with dump still null, so the caller's is_object() check fails and shows
    // the output.
    if (game.status != 0) return r;
    std::ifstream in(dump);
    r.dump = json::parse(in, nullptr, false);
    return r;
}

std::string StartScript() {
    const std::string script = TempPath("start.script");
    // The stream is a temporary, closed at the end of the statement, so the script is complete
    // before its path is handed out. The click comes at 1.0 s, so a run that uses it must last
    // longer than that.
    std::ofstream(script) << "1.0 click StartButton\n";
    return script;
}

// What the menu stores on its first opening, and some more: none of it may reach a campaign level.
const std::map<std::string, int32_t> kMenuChoices = {
    {"gen_MapSizeWidth", 6},     {"gen_MapSizeHeight", 7}, {"gen_MapRoadIterations", 2}, {"gen_CurentChunkSet", 1},
    {"gen_HumansValue", 10},     {"gen_ZombiesValue", 10}, {"gen_ZombiesSpawnerCount", 1}, {"gen_OtherWeather", 1},
    {"gen_OtherTime", 2},        {"gen_OtherFog", 30},     {"GameLanguage", 2},
};

TEST(CampaignLevels, TheyFollowLevelOneAndEachIntroNamesItsOwnGoalAndTime) {
    const std::vector<Level> levels = CampaignLevels();
    ASSERT_GE(levels.size(), 5u);
    const json index = ReadJson("levels/index.json");
    EXPECT_EQ(index["levels"][0], "levels/menu.json");
    EXPECT_EQ(index["levels"][1], "levels/level1.json");
    for (const Level& l : levels) {
        const int goal = l.controller["HumanSaveGoal"];
        const int seconds = static_cast<int>(l.controller["RoundTime"].get<double>());
        EXPECT_GT(goal, 0) << l.file;
        // With this flag set, the generator keeps the level's own map instead of the one stored by
        // the menu.
        EXPECT_TRUE(l.generator["debugMode"].get<bool>()) << l.file << ": the menu's store would replace its city";
        ASSERT_TRUE(l.intro.is_object()) << l.file;
        for (const char* lang : {"LangRU", "LangEN"}) {
            const std::string text = l.intro[lang];
            // The spaces make the goal stand as a number of its own: a goal of 10 is not found
            // inside 110.
            EXPECT_NE(text.find(" " + std::to_string(goal) + " "), std::string::npos) << l.file << " " << lang << ": " << text;
            // The time is looked for in whole minutes, so a RoundTime of 180 needs a 3 in the
            // text.
            EXPECT_NE(text.find(std::to_string(seconds / 60)), std::string::npos) << l.file << " " << lang << ": " << text;
        }
    }
}

TEST(CampaignLevels, TheIntroSpeaksThePlayersLanguageAndGoesAtTheStart) {
    const Level l = CampaignLevels().front();
    // Reads the text the running game shows, not the level file. An empty result means that no
    // Goal object with a Text component was dumped.
    auto goalText = [](const json& dump) {
        for (const json& o : dump["objects"])
            if (o["name"] == "Goal")
                for (const json& c : o["components"])
                    if (c["class"] == "Text") return c["text"].get<std::string>();
        return std::string();
    };
    // The stored language code 1 has to select LangRU and 2 LangEN. Without a script the card is
    // still up at 0.5 s.
    for (const auto& [code, lang] : {std::pair{1, "LangRU"}, std::pair{2, "LangEN"}}) {
        const Played run = Play(l.index, "0.5", "", {{"GameLanguage", code}});
        ASSERT_TRUE(run.dump.is_object()) << run.output;
        EXPECT_EQ(goalText(run.dump), l.intro[lang].get<std::string>());
    }
    // The click at 1.0 s leaves half a second for the card to go and the match to begin.
    const Played started = Play(l.index, "1.5", StartScript(), {});
    ASSERT_TRUE(started.dump.is_object()) << started.output;
    EXPECT_FALSE((*Object(started.dump, "LevelIntroCard"))["active"].get<bool>());
    EXPECT_TRUE((*Component(started.dump, "GameController"))["GameStarted"].get<bool>());
}

// One test per campaign level, so that CTest plays them side by side.
class CampaignLevel : public ::testing::TestWithParam<int> {
protected:
    Level l;
    void SetUp() override {
        for (const Level& each : CampaignLevels())
            if (each.index == GetParam()) l = each;
        // An index that matches no level leaves l at its defaults with an empty file name. A fatal
        // failure here keeps the test body from running against null JSON.
        ASSERT_FALSE(l.file.empty());
    }
};

TEST_P(CampaignLevel, BuildsItsOwnCityAndLightWhateverTheMenuStoredAndLeavesThoseChoicesAlone) {
    const Played run = Play(l.index, "0.5", "", kMenuChoices);
    ASSERT_TRUE(run.dump.is_object()) << l.file << "\n" << run.output;
    EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    // Leaving off the first letter catches both Error and error.
    EXPECT_EQ(run.output.find("rror"), std::string::npos) << run.output;
    const json& objects = run.dump["objects"];
    const json& gen = *ComponentIn(objects, "GameMapGenerator");
    // Compared with the level's file, while the store held 6 by 7: a generator that listened to
    // the store would show those numbers here.
    EXPECT_EQ(gen["map"]["width"], l.generator["map"]["width"]);
    EXPECT_EQ(gen["map"]["height"], l.generator["map"]["height"]);
    EXPECT_EQ(gen["currentChunkSet"], l.generator["currentChunkSet"]);
    EXPECT_EQ(gen["zombieSpawnersMax"], l.generator["zombieSpawnersMax"]);
    // The maximum comes from the file, but the number really placed depends on the city, so at
    // least one is all that is asked.
    EXPECT_GT(gen["zombieSpawnersCurrent"].get<int>(), 0);
    const json& light = *ComponentIn(objects, "GameMapOther");
    EXPECT_EQ(light["currentSceneLightType"], l.lighting["currentSceneLightType"]);
    EXPECT_EQ(light["currentWeather"], l.lighting["currentWeather"]);
    EXPECT_EQ(light["fogDensity"], l.lighting["fogDensity"]);
    EXPECT_EQ((*ComponentIn(objects, "GameController"))["HumanSaveGoal"], l.controller["HumanSaveGoal"]);
    // The game may neither apply these values nor write its own over them, so each must come back
    // as it was stored.
    for (const auto& [key, value] : kMenuChoices) EXPECT_EQ(run.dump["store"][key], value) << key;
    const json* card = Object(run.dump, "LevelIntroCard");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE((*card)["active"].get<bool>());
}

// Nothing placed, the match started: the level is lost, by the time or by the last civilian
// turning, and the campaign's progress is not raised.
TEST_P(CampaignLevel, IsLostWhenNothingIsPlaced) {
    // The click at 1.0 s uses up one of the three extra seconds, which leaves two after the clock
    // has run out: 180 gives a run of 183 with the clock ending at 181.
    const std::string seconds = std::to_string(static_cast<int>(l.controller["RoundTime"].get<double>()) + 3);
    const Played run = Play(l.index, seconds, StartScript(), {{"ls_CampaignLevel", 9}});
    ASSERT_TRUE(run.dump.is_object()) << run.output;
    EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    const json& game = *Component(run.dump, "GameController");
    EXPECT_TRUE(game["GameOver"].get<bool>());
    EXPECT_EQ(game["HumanSaved"], 0);
    EXPECT_TRUE((*Object(run.dump, "LoosePanel"))["active"].get<bool>());
    EXPECT_EQ(run.dump["store"]["ls_CampaignLevel"], 9) << "a loss keeps the progress";
    // The store did not hold this counter before the run, so 1 means that the lost match was
    // counted once.
    EXPECT_EQ(run.dump["store"]["TotalGamePlayed"], 1);
}

// Feeds the suite below, so a level added to index.json gets its tests without an edit here. The
// level files are therefore read while the tests are being registered, before any of them runs.
std::vector<int> CampaignIndices() {
    std::vector<int> out;
    for (const Level& l : CampaignLevels()) out.push_back(l.index);
    return out;
}

// The suffix may hold only letters, digits and underscores and must be unique, which the level's
// index satisfies: Level2, Level3 and so on.
INSTANTIATE_TEST_SUITE_P(Shipped, CampaignLevel, ::testing::ValuesIn(CampaignIndices()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// The autoplay player's sensible strategy wins every level on some seed (these, as the levels
// are tuned today), and the win opens the next level in the store.
struct Winning {
    int level;
    // Kept as text because it goes straight into the command line.
    const char* seed;
};

class WonLevel : public ::testing::TestWithParam<Winning> {};

TEST_P(WonLevel, TheSensibleAutoplayerWinsItAndTheNextLevelOpens) {
    const Winning w = GetParam();
    const json index = ReadJson("levels/index.json");
    const json level = ReadJson(index["levels"][w.level]);
    // The parts are not merged in here, so GameController has to stand in the level's own file;
    // the assertion below stops the test if it does not.
    json objects = level["objects"];
    const json* controller = ComponentIn(objects, "GameController");
    ASSERT_NE(controller, nullptr);
    const std::string seconds = std::to_string(static_cast<int>((*controller)["RoundTime"].get<double>()) + 20);

    const std::string dump = TempPath("won.json"), db = TempPath("won.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((db + suffix).c_str());
    {
        ls::SettingsStore store(db);
        // Progress starts at 1 for every pair, so the number checked at the end has to come from
        // this win: winning level 4 must store 5.
        store.SetInt("ls_CampaignLevel", 1);
        store.Save();
    }
    // There is no click script, so starting the match is left to the autoplayer too. The run is
    // given 20 s beyond the round's own time.
    const GameRun game = RunGameCommand(std::string(LS_BINARY) + " --headless --level " + std::to_string(w.level) +
                                        " --seed " + w.seed + " --seconds " + seconds + " --autoplay sensible --dump " +
                                        dump + " --settings " + db);
    ASSERT_EQ(game.status, 0) << game.output;
    EXPECT_EQ(game.output.find("has no receiver"), std::string::npos) << game.output;
    std::ifstream in(dump);
    const json d = json::parse(in, nullptr, false);
    ASSERT_TRUE(d.is_object());
    const json& gc = *Component(d, "GameController");
    EXPECT_TRUE(gc["GameOver"].get<bool>());
    // Saving more than the goal is a win as well, hence at least and not equal.
    EXPECT_GE(gc["HumanSaved"].get<int>(), gc["HumanSaveGoal"].get<int>()) << game.output;
    EXPECT_TRUE((*Object(d, "WinPanel"))["active"].get<bool>());
    EXPECT_EQ(d["store"]["ls_CampaignLevel"], w.level + 1);
}

// Each seed is tied to the present balance. A change to a level's numbers or to the autoplayer's
// play can turn a win into a loss, and that pair then needs another seed.
INSTANTIATE_TEST_SUITE_P(Shipped, WonLevel,
                         ::testing::Values(Winning{1, "1"}, Winning{2, "3"}, Winning{3, "3"}, Winning{4, "4"},
                                           Winning{5, "2"}, Winning{6, "1"}),
                         [](const ::testing::TestParamInfo<Winning>& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" + info.param.seed;
                         });

// Level 1 left to the outbreak: the match is over as soon as the last civilian has turned, long
// before its three minutes are up.
TEST(CampaignLevels, LevelOneEndsWhenTheLastCivilianIsGone) {
    // The click comes at 1.0 s, so at most 149 s of the 180 are played and the clock cannot be
    // what ends the match.
    const Played run = Play(1, "150", StartScript(), {}, "11");
    ASSERT_TRUE(run.dump.is_object()) << run.output;
    EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    const json& objects = run.dump["objects"];
    const json& game = *ComponentIn(objects, "GameController");
    EXPECT_TRUE(game["GameOver"].get<bool>());
    // RoundTime in the dump is the time left, not the level's full length.
    EXPECT_GT(game["RoundTime"].get<double>(), 20.0) << "ended by the clock, not by the empty city";
    EXPECT_TRUE((*ComponentIn(objects, "UnitController"))["Humans"].empty());
    EXPECT_EQ(run.dump["store"]["TotalGamePlayed"], 1);
}

}  // namespace
