// The match's interface on the shipped level 1, played headless as a newcomer would: the guide
// dismissed and remembered, the game set to x2 with the key, a tooltip read, a soldier placed
// and the match started; and the same match in Russian, whose tooltip speaks Russian.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/DumpLookup.h"
#include "common/GameProcess.h"
#include "runtime/store/SettingsStore.h"

namespace {

using ls::test::Component;
using ls::test::GameRun;
using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

const std::string kScript = std::string(LS_TEST_DIR) + "/hud-level1.script";

std::string TempPath(const std::string& name) { return ProcessTempPath("ls_hudplay_", name); }

// Level 1 with seed 11 for 4.5 s of run time from a store holding only "GameLanguage".
json Play(int32_t language, std::string& output) {
    const std::string dump = TempPath("dump.json"), settings = TempPath("settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    {
        ls::SettingsStore store(settings);
        store.SetInt("GameLanguage", language);
        if (!store.Save()) return nullptr;
    }
    const GameRun game = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds 4.5 --script " + kScript +
                                        " --dump " + dump + " --settings " + settings);
    output = game.output;
    if (game.status != 0) return nullptr;
    std::ifstream in(dump);
    return json::parse(in, nullptr, false);
}

// The text of the label whose object has this id in the dump.
std::string TextOf(const json& dump, const json& id) {
    for (const json& o : dump["objects"])
        if (o["id"] == id)
            for (const json& c : o["components"])
                if (c["class"] == "Text") return c["text"];
    return "(no label " + id.dump() + ")";
}

TEST(HudPlay, ANewcomersFirstMinuteOnLevel1) {
    std::string output;
    const json dump = Play(2, output);
    ASSERT_TRUE(dump.is_object()) << output;
    EXPECT_EQ(output.find("has no receiver"), std::string::npos) << output;

    // The guide was up and is dismissed for good: one key of our own, nothing else new.
    const json* guide = Component(dump, "FirstMatchGuide");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ((*guide)["shown"], false);
    EXPECT_EQ((*guide)["dismissed"], true);
    EXPECT_EQ(dump["store"], json({{"GameLanguage", 2}, {"ls_GuideDismissed", 1}}));

    // "key 2" runs the match at twice the speed.
    const json* speed = Component(dump, "GameSpeed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ((*speed)["speed"], 2.0);
    EXPECT_EQ(dump["timeScale"], 2.0);

    // The soldier is on the map and the match runs.
    const json* units = Component(dump, "UnitController");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ((*units)["Soldiers"].size(), 1u);
    EXPECT_EQ(Component(dump, "GameController")->at("GameStarted"), true);

    // The mouse rests on the helicopter's button: 5 s of recharge at x2 leaves 3 s after 1 s.
    const json* tooltip = Component(dump, "RosterTooltip");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ((*tooltip)["shownUnit"], 0);
    EXPECT_EQ(TextOf(dump, (*tooltip)["tooltipTitle"]), "Helicopter");
    EXPECT_NE(TextOf(dump, (*tooltip)["tooltipText"]).find("Not ready: recharging, 3 s left."), std::string::npos)
        << TextOf(dump, (*tooltip)["tooltipText"]);
}

TEST(HudPlay, TheTooltipSpeaksTheStoredLanguage) {
    std::string output;
    const json dump = Play(1, output);
    ASSERT_TRUE(dump.is_object()) << output;
    const json* tooltip = Component(dump, "RosterTooltip");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(TextOf(dump, (*tooltip)["tooltipTitle"]), "Вертолёт");
    EXPECT_NE(TextOf(dump, (*tooltip)["tooltipText"]).find("Не готово: перезарядка, ещё 3 с."), std::string::npos);
}

}  // namespace
