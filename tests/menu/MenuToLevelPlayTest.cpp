// The main menu played headless as a player: from an empty store, every generator control, two
// unit toggles and the language changed by taps and clicks, then level 1 started. What the store
// holds afterwards, and that the level was built, lit, staffed and framed with those choices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "common/DumpLookup.h"
#include "common/GameProcess.h"

namespace {

using ls::test::Component;
using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

std::string TempPath(const std::string& name) { return ProcessTempPath("ls_menu_play_", name); }

// Runs the menu with the script on an English system and a fresh store; the final dump, or null.
json PlayMenuIntoLevelOne(std::string& output) {
    const std::string dump = TempPath("dump.json"), settings = TempPath("settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const std::string cmd = "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8 " + std::string(LS_BINARY) +
                            " --headless --level 0 --seed 5 --seconds 7 --script " + LS_TEST_DIR +
                            "/menu-to-level1.script --dump " + dump + " --settings " + settings;
    const GameRun game = RunGameCommand(cmd);
    output = game.output;
    if (game.status != 0) return nullptr;
    std::ifstream in(dump);
    return json::parse(in, nullptr, false);
}

TEST(MenuToLevelOne, ClickedSettingsAreStoredAndBuildTheLevel) {
    std::string output;
    const json dump = PlayMenuIntoLevelOne(output);
    ASSERT_TRUE(dump.is_object()) << output;
    EXPECT_EQ(dump["level"], 1) << "the start button did not load level 1\n" << output;

    // Every key the menu writes, with the clicked values; no totals before a match has ended.
    const std::map<std::string, int> expected = {
        {"GameLanguage", 1},          {"GameQuality", 2},          {"gen_MapSizeWidth", 8},
        {"gen_MapSizeHeight", 7},     {"gen_MapRoadIterations", 3}, {"gen_CurentChunkSet", 2},
        {"gen_HumansValue", 30},      {"gen_ZombiesValue", 40},    {"gen_ZombiesSpawnerCount", 2},
        {"gen_OtherWeather", 1},      {"gen_OtherTime", 3},        {"gen_OtherFog", 12},
        {"unit_UnitEnable0", 1},      {"unit_UnitEnable1", 1},     {"unit_UnitEnable2", 1},
        {"unit_UnitEnable3", 1},      {"unit_UnitEnable4", 1},     {"unit_UnitEnable5", 0},
        {"unit_UnitEnable6", 1},      {"unit_UnitEnable7", 1},     {"unit_UnitEnable8", 1},
        {"ls_VolumeMusic", 35},
    };
    std::map<std::string, int> stored;
    for (const auto& [k, v] : dump["store"].items()) stored[k] = v.get<int>();
    EXPECT_EQ(stored, expected);

    // The city: the stored size, roads, location and counts, every cell built once.
    const json* gen = Component(dump, "GameMapGenerator");
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ((*gen)["map"]["width"], 8);
    EXPECT_EQ((*gen)["map"]["height"], 7);
    EXPECT_EQ((*gen)["mapRoadIterations"], 3);
    EXPECT_EQ((*gen)["currentChunkSet"], 2);
    EXPECT_EQ((*gen)["humansValue"], 30);
    EXPECT_EQ((*gen)["zombiesValue"], 40);
    EXPECT_EQ((*gen)["zombieSpawnersMax"], 2);
    EXPECT_LE((*gen)["zombieSpawnersCurrent"].get<int>(), 2);
    const json& placed = (*gen)["map"]["chunkIsPlaced"];
    ASSERT_EQ(placed.size(), 8u);
    for (const json& column : placed) {
        ASSERT_EQ(column.size(), 7u);
        for (const json& cell : column) EXPECT_TRUE(cell.get<bool>());
    }

    // Rain at night in fog of 12 thousandths.
    const json* other = Component(dump, "GameMapOther");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ((*other)["currentWeather"], 1);
    EXPECT_EQ((*other)["currentSceneLightType"], 3);
    EXPECT_EQ((*other)["fogDensity"], 12.0);

    // The roster follows the toggles: no mines, artillery available.
    const json* units = Component(dump, "UnitController");
    ASSERT_NE(units, nullptr);
    const json& roster = (*units)["GameUnits"];
    ASSERT_EQ(roster.size(), 9u);
    for (size_t i = 0; i < roster.size(); ++i)
        EXPECT_EQ(roster[i]["Unit_enabled"].get<bool>(), i != 5) << "roster index " << i;

    // The level speaks the language chosen in the menu, on every localised label it has.
    const json* language = Component(dump, "Language");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ((*language)["GameLanguage"], 1);
    int localised = 0;
    for (const json& o : dump["objects"]) {
        const json *text = nullptr, *both = nullptr;
        for (const json& c : o["components"]) {
            if (c["class"] == "Text") text = &c;
            if (c["class"] == "UITextLanguage") both = &c;
        }
        if (!text || !both) continue;
        ++localised;
        EXPECT_EQ((*text)["text"], (*both)["_Text"]["LangRU"]) << o["name"];
    }
    EXPECT_GT(localised, 0) << "level 1 has no localised label";

    // The camera's pan bounds span the 8 x 7 cells that were built, not the level data's map.
    const json* rig = Component(dump, "CameraHandler");
    const json* fit = Component(dump, "CameraMapBounds");
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(fit, nullptr);
    const double cell = (*gen)["chunkSize"].get<double>(), margin = (*fit)["Margin"].get<double>();
    const json& bx = (*rig)["BoundsX"];
    const json& bz = (*rig)["BoundsZ"];
    EXPECT_NEAR(bx[1].get<double>() - bx[0].get<double>(), std::max(0.0, 8 * cell + 2 * margin), 1e-3);
    EXPECT_NEAR(bz[1].get<double>() - bz[0].get<double>(), std::max(0.0, 7 * cell + 2 * margin), 1e-3);
}

}  // namespace
