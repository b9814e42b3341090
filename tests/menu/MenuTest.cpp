// The shipped main menu, from an empty store and from stored progress: which keys it writes,
// how its controls are rounded into them, random settings, clearing the progress, the language
// and the buttons.
#include <gtest/gtest.h>

#include <set>

#include "MenuFixture.h"
#include "menu/UIHint.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Toggle.h"

namespace ls::test {
namespace {

// The ten keys that the first-run test expects from the generator panel, spelled exactly as
// stored. "gen_CurentChunkSet" has a single r in the store too, so correcting it here alone would
// make the lookups miss.
const char* const kGenKeys[] = {"gen_MapSizeWidth",   "gen_MapSizeHeight", "gen_MapRoadIterations",  "gen_CurentChunkSet",
                                "gen_HumansValue",    "gen_ZombiesValue",  "gen_ZombiesSpawnerCount", "gen_OtherWeather",
                                "gen_OtherTime",      "gen_OtherFog"};
// Running totals that the menu shows but does not create: after a first run the keys must still be
// absent while their labels read "0".
const char* const kTotals[] = {"TotalGamePlayed", "GamePoints", "HumansSaved", "ZombiesKilled"};

// Reduces the store to its key names in an ordered set, so two stores can be compared without
// regard to values or entry order.
std::set<std::string> Keys(const SettingsStore& s) {
    std::set<std::string> out;
    for (const auto& [k, v] : s.Entries()) out.insert(k);
    return out;
}

TEST(MainMenu, FirstRunStoresEveryControlAndTheSystemLanguage) {
    struct Case {
        const char* lang;
        int32_t code;
        const char* title;
    };
    // Only the Russian system language gives code 1. English, an unsupported language such as
    // German and an empty LANG all end at code 2 with the English title.
    for (const Case& c : {Case{"en_GB.UTF-8", 2, "LAST STREETS"}, Case{"ru_RU.UTF-8", 1, "ПОСЛЕДНИЕ УЛИЦЫ"},
                          Case{"de_DE.UTF-8", 2, "LAST STREETS"}, Case{"", 2, "LAST STREETS"}}) {
        SCOPED_TRACE(std::string("LANG=") + c.lang);
        // The locale has to be in place before MenuScene is built, because with no stored language
        // the menu takes its choice from the system while starting.
        SystemLocale locale(c.lang);
        StoreFolder folder;
        SettingsStore store(folder.path());
        {
            // The inner block ends the menu before the file is read back, but the first store
            // stays open. The values must therefore have been saved without waiting for that store
            // to be destroyed.
            MenuScene m(store);
            ASSERT_NE(m.menu, nullptr);
            // gtest evaluates the streamed message only when the check fails, so front() is never
            // called on an empty error list.
            EXPECT_TRUE(m.errors.empty()) << m.errors.front();
            EXPECT_EQ(store.GetInt("GameLanguage"), c.code);
            EXPECT_EQ(m.TextOf("MenuCanvas/Title"), c.title);
            for (const char* k : kGenKeys) EXPECT_TRUE(store.HasKey(k)) << k;
            for (int i = 0; i < 9; ++i) EXPECT_TRUE(store.HasKey("unit_UnitEnable" + std::to_string(i))) << i;
            EXPECT_FALSE(store.HasKey("unit_UnitEnable9"));
            for (const char* k : kTotals) EXPECT_FALSE(store.HasKey(k)) << k;
            // The exact set is 2 settings, 10 generator keys and 9 unit toggles, 21 in all.
            // Comparing whole sets also catches a key written by mistake, which the HasKey checks
            // above would miss.
            std::set<std::string> want = {"GameLanguage", "GameQuality"};
            for (const char* k : kGenKeys) want.insert(k);
            for (int i = 0; i < 9; ++i) want.insert("unit_UnitEnable" + std::to_string(i));
            EXPECT_EQ(Keys(store), want);
            for (const char* l : {"TextGames", "TextPoints", "TextSaved", "TextKilled"})
                EXPECT_EQ(m.TextOf(std::string("MenuCanvas/StatsPanel/") + l), "0");
            // Start values of the shipped controls.
            EXPECT_EQ(store.GetInt("gen_MapSizeWidth"), 12);
            // This key holds ten times the slider's value, so 100 corresponds to a slider standing
            // at 10.
            EXPECT_EQ(store.GetInt("gen_HumansValue"), 100);
            EXPECT_EQ(store.GetInt("unit_UnitEnable8"), 0);
            // Nine toggles exist, but number 8 starts off, which leaves eight on. The figure after
            // the slash is not the number of toggles.
            EXPECT_EQ(m.TextOf("MenuCanvas/GeneratorPanel/TextUnitsCount"), "8/8");
        }
        // It reached the file, not just the store in memory.
        SettingsStore again(folder.path());
        // The fallback of -1 is no valid language code, so a key missing from the file cannot pass
        // for a stored one.
        EXPECT_EQ(again.GetInt("GameLanguage", -1), c.code);
        EXPECT_TRUE(again.HasKey("gen_OtherFog"));
    }
}

TEST(MainMenu, StoredLanguageWinsAndStoredTotalsAreShown) {
    // The system language is English on purpose: had the menu followed it instead of the stored 1,
    // the code would be 2 and the title English.
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    store.SetInt("GameLanguage", 1);
    store.SetInt("GameQuality", 0);
    store.SetInt("TotalGamePlayed", 7);
    store.SetInt("GamePoints", 1234);
    store.SetInt("HumansSaved", 56);
    store.SetInt("ZombiesKilled", 789);
    MenuScene m(store);
    EXPECT_EQ(store.GetInt("GameLanguage"), 1);
    EXPECT_EQ(m.TextOf("MenuCanvas/Title"), "ПОСЛЕДНИЕ УЛИЦЫ");
    // Dropdown entries count from 0 and language codes from 1, so stored code 1 selects entry 0.
    // Quality needs no such shift: stored 0 is entry 0 and level 0.
    EXPECT_EQ(m.Get<Dropdown>("MenuCanvas/PanelSettings/SettingsLanguage")->value, 0);
    EXPECT_EQ(m.Get<Dropdown>("MenuCanvas/PanelSettings/SettingsQuality")->value, 0);
    EXPECT_EQ(QualitySettings::Of(m.scene).level(), 0);
    EXPECT_EQ(m.TextOf("MenuCanvas/StatsPanel/TextGames"), "7");
    EXPECT_EQ(m.TextOf("MenuCanvas/StatsPanel/TextPoints"), "1234");
    EXPECT_EQ(m.TextOf("MenuCanvas/StatsPanel/TextSaved"), "56");
    EXPECT_EQ(m.TextOf("MenuCanvas/StatsPanel/TextKilled"), "789");
    // Dropdown entries follow the language too.
    EXPECT_EQ(m.Get<Dropdown>("MenuCanvas/GeneratorPanel/LocationType")->captionText(), "Город");
}

TEST(MainMenu, SliderValuesAreRoundedIntoTheirKeys) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    MenuScene m(store);
    auto slider = [&](const char* name) {
        Slider* s = m.Get<Slider>(std::string("MenuCanvas/GeneratorPanel/") + name);
        s->wholeNumbers = false;  // to reach the halves
        return s;
    };
    struct Case {
        const char* slider;
        float value;
        const char* key;
        int32_t stored;
        const char* label;  // empty: not checked
        const char* labelName;
    };
    // Size keys store the slider plus 2, and humans and zombies store it times 10. Rounding comes
    // after that step, with halves going to the even neighbour: 6.5 + 2 = 8.5 gives 8, and 3.75 *
    // 10 = 37.5 gives 38. Labels show the scaled but unrounded number, and leave out the 2 added
    // to sizes. The inputs are exact in binary, so the halves really are halves.
    const Case cases[] = {
        {"SliderLevelSizeX", 10.0f, "gen_MapSizeWidth", 12, "10", "TextLevelSizeX"},
        {"SliderLevelSizeY", 7.0f, "gen_MapSizeHeight", 9, "7", "TextLevelSizeY"},
        {"SliderLevelSizeY", 6.5f, "gen_MapSizeHeight", 8, "6.5", "TextLevelSizeY"},  // 8.5 -> 8
        {"SliderHumans", 2.5f, "gen_HumansValue", 25, "25", "TextHuman"},
        {"SliderHumans", 2.25f, "gen_HumansValue", 22, "22.5", "TextHuman"},          // 22.5 -> 22
        {"SliderZombies", 3.75f, "gen_ZombiesValue", 38, "37.5", "TextZombies"},       // 37.5 -> 38
        {"SliderRoadsValue", 2.5f, "gen_MapRoadIterations", 2, "2.5", "TextRoadsValue"},
        {"SliderRoadsValue", 3.5f, "gen_MapRoadIterations", 4, "3.5", "TextRoadsValue"},
        {"SliderZombieSpawners", 4.5f, "gen_ZombiesSpawnerCount", 4, "4.5", "TextZombieSpawners"},
        {"SliderFog", 0.5f, "gen_OtherFog", 0, "0.5", "TextFog"},
        {"SliderFog", 20.0f, "gen_OtherFog", 20, "20", "TextFog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.value));
        slider(c.slider)->SetValue(c.value);  // its change notification calls UpdateUI
        EXPECT_EQ(store.GetInt(c.key), c.stored);
        EXPECT_EQ(m.TextOf(std::string("MenuCanvas/GeneratorPanel/") + c.labelName), c.label);
    }
    // Negative halves go to the even neighbour as well: -2.5 lies between -3 and -2 and gives -2,
    // while -3.5 gives -4.
    EXPECT_EQ(MenuButtons::Nearest(-2.5), -2);
    EXPECT_EQ(MenuButtons::Nearest(-3.5), -4);
    // Values beyond the int32_t range stop at its maximum, and NaN becomes 0. A plain cast of
    // either would be undefined behaviour in C++.
    EXPECT_EQ(MenuButtons::Nearest(1e12), 2147483647);
    EXPECT_EQ(MenuButtons::Nearest(std::nan("")), 0);
}

TEST(MainMenu, DropdownsAndTogglesAreStoredOnEveryChange) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    MenuScene m(store);
    m.Get<Dropdown>("MenuCanvas/GeneratorPanel/LocationType")->SetValue(2);
    m.Get<Dropdown>("MenuCanvas/GeneratorPanel/WeatherType")->SetValue(1);
    m.Get<Dropdown>("MenuCanvas/GeneratorPanel/TimeType")->SetValue(3);
    EXPECT_EQ(store.GetInt("gen_CurentChunkSet"), 2);
    EXPECT_EQ(store.GetInt("gen_OtherWeather"), 1);
    EXPECT_EQ(store.GetInt("gen_OtherTime"), 3);
    // Toggle 3 starts on, so the first click turns it off and the count drops from 8 to 7.
    m.Click("Toggle3");
    EXPECT_EQ(store.GetInt("unit_UnitEnable3"), 0);
    EXPECT_EQ(m.TextOf("MenuCanvas/GeneratorPanel/TextUnitsCount"), "7/8");
    m.Click("Toggle8");
    m.Click("Toggle3");
    EXPECT_EQ(store.GetInt("unit_UnitEnable8"), 1);
    // With toggle 8 switched on and toggle 3 back on, all nine count. The label goes past its
    // second figure and is not capped at 8.
    EXPECT_EQ(m.TextOf("MenuCanvas/GeneratorPanel/TextUnitsCount"), "9/8");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(store.GetInt("unit_UnitEnable" + std::to_string(i)), 1) << i;
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

TEST(MainMenu, RandomSettingsHoldUntilTheNextControlChange) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    MenuScene m(store);
    Slider* width = m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderLevelSizeX");
    Slider* fog = m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderFog");
    const std::string widthLabel = m.TextOf("MenuCanvas/GeneratorPanel/TextLevelSizeX");
    // A single seed may happen to draw the starting width of 12, so the test asks only that at
    // least one of twenty seeds gives another value.
    bool differed = false;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        m.scene.random().Seed(seed);
        m.Click("ButtonRandom");
        const int32_t w = store.GetInt("gen_MapSizeWidth");
        // The slider's limits are shifted by the same 2 that the stored width carries. Both ends
        // are allowed.
        EXPECT_GE(w, static_cast<int32_t>(width->minValue) + 2);
        EXPECT_LE(w, static_cast<int32_t>(width->maxValue) + 2);
        EXPECT_GE(store.GetInt("gen_OtherFog"), static_cast<int32_t>(fog->minValue));
        EXPECT_LE(store.GetInt("gen_OtherFog"), static_cast<int32_t>(fog->maxValue));
        EXPECT_GE(store.GetInt("gen_CurentChunkSet"), 0);
        EXPECT_LT(store.GetInt("gen_CurentChunkSet"), 3);
        EXPECT_LT(store.GetInt("gen_OtherWeather"), 2);
        EXPECT_LT(store.GetInt("gen_OtherTime"), 4);
        EXPECT_EQ(store.GetInt("unit_UnitEnable0"), 1) << "the helicopter is always there";
        for (int i = 1; i < 9; ++i) {
            const int32_t u = store.GetInt("unit_UnitEnable" + std::to_string(i));
            EXPECT_TRUE(u == 0 || u == 1);
        }
        differed = differed || w != 12;
    }
    EXPECT_TRUE(differed);
    EXPECT_EQ(m.TextOf("MenuCanvas/GeneratorPanel/TextLevelSizeX"), widthLabel) << "labels are left alone";
    // The next control change stores the controls again, all of them.
    m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderRoadsValue")->SetValue(5.0f);
    // The random values went to the store only and the controls never moved. Changing the roads
    // slider writes every control's own value back, so width returns to 12, fog to 0 and unit 8 to
    // off.
    EXPECT_EQ(store.GetInt("gen_MapSizeWidth"), 12);
    EXPECT_EQ(store.GetInt("gen_MapRoadIterations"), 5);
    EXPECT_EQ(store.GetInt("gen_OtherFog"), 0);
    EXPECT_EQ(store.GetInt("unit_UnitEnable8"), 0);
}

TEST(MainMenu, ClearProgressAsksFirstAndLeavesTheLabelsUntilReopened) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    store.SetInt("TotalGamePlayed", 3);
    store.SetInt("GamePoints", 99);
    {
        MenuScene m(store);
        m.Click("ButtonClearProgress");
        EXPECT_TRUE(store.HasKey("GamePoints")) << "only the confirmation clears";
        m.Click("ButtonNo");
        EXPECT_FALSE(m.Object("MenuCanvas/ConfirmPanel")->activeSelf());
        EXPECT_TRUE(store.HasKey("GamePoints"));
        m.Click("ButtonClearProgress");
        m.Click("ButtonYes");
        // Confirming empties the whole store, language, quality and generator settings included,
        // not just the totals. Nothing may write a key back while the box closes.
        EXPECT_TRUE(store.Entries().empty());
        EXPECT_FALSE(m.Object("MenuCanvas/ConfirmPanel")->activeSelf());
        // The labels were filled when the menu started and are not refreshed by the deletion. Only
        // the menu built below on the reread store shows "0".
        EXPECT_EQ(m.TextOf("MenuCanvas/StatsPanel/TextGames"), "3");
        EXPECT_EQ(m.TextOf("MenuCanvas/StatsPanel/TextPoints"), "99");
    }
    SettingsStore reread(folder.path());
    EXPECT_TRUE(reread.Entries().empty()) << "the deletion was saved";
    MenuScene again(reread);
    EXPECT_EQ(again.TextOf("MenuCanvas/StatsPanel/TextGames"), "0");
    EXPECT_EQ(again.TextOf("MenuCanvas/StatsPanel/TextPoints"), "0");
}

TEST(MainMenu, LanguageReachesHiddenPanelsAndQualityIsApplied) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    MenuScene m(store);
    GameObject* panel = m.Object("MenuCanvas/PanelSettings");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(m.TextOf("MenuCanvas/ConfirmPanel/ButtonYes/Label"), "Delete");
    m.Click("ButtonSettings");
    EXPECT_TRUE(panel->activeSelf());
    // Entry 0 is Russian, stored as code 1.
    m.Get<Dropdown>("MenuCanvas/PanelSettings/SettingsLanguage")->SetValue(0);
    EXPECT_EQ(store.GetInt("GameLanguage"), 1);
    // The confirmation box is hidden while the language changes, and speaks it when shown.
    EXPECT_EQ(m.TextOf("MenuCanvas/ConfirmPanel/ButtonYes/Label"), "Удалить");
    EXPECT_EQ(m.TextOf("MenuCanvas/Title"), "ПОСЛЕДНИЕ УЛИЦЫ");
    m.Get<Dropdown>("MenuCanvas/PanelSettings/SettingsQuality")->SetValue(1);
    EXPECT_EQ(store.GetInt("GameQuality"), 1);
    EXPECT_EQ(QualitySettings::Of(m.scene).level(), 1);
    // The caption is Russian because the language was changed before the quality, so the order of
    // these two steps matters to this check.
    EXPECT_EQ(m.Get<Dropdown>("MenuCanvas/PanelSettings/SettingsQuality")->captionText(), "Среднее");
    m.Click("ButtonClose");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

TEST(MainMenu, StartLoadsLevelOneAndTheHintClosesWhenTapped) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    SettingsStore store(folder.path());
    MenuScene m(store);
    GameObject* hint = m.Object("MenuCanvas/Hint");
    m.Click("Hint");
    EXPECT_TRUE(hint->activeSelf()) << "it plays its closing animation first";
    // Advances the scene far enough for the closing animation to end, after which the hint
    // deactivates itself.
    m.Seconds(1.0f);
    EXPECT_FALSE(hint->activeSelf());
    m.Click("ButtonStart");
    // Comparing the whole list proves that exactly one load was requested, and that it was for
    // level 1.
    EXPECT_EQ(m.loadedLevels, std::vector<int>{1});
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

}  // namespace
}  // namespace ls::test
