/*
 * Connects the menu's controls to the settings store. Start reads the statistics and the two
 * dropdown choices, applies language and quality, then calls UpdateUI. UpdateUI redraws the
 * labels, recounts the chosen units and ends by saving the generator settings, so refreshing the
 * display also writes to the store. RandomSettings writes the same generator keys directly and
 * leaves the controls alone. Setters gather their values through Store and finish with one
 * SaveStore.
 */
#include "menu/MenuButtons.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "menu/Language.h"
#include "menu/NumberFormat.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

LS_CLASS(MenuButtons) {
    c.Field("TextTotalGamesPlayed", &MenuButtons::TextTotalGamesPlayed);
    c.Field("TextTotalGamePoints", &MenuButtons::TextTotalGamePoints);
    c.Field("TextTotalHumansSaved", &MenuButtons::TextTotalHumansSaved);
    c.Field("TextTotalZombiesKilled", &MenuButtons::TextTotalZombiesKilled);
    c.Field("ButtonSettings", &MenuButtons::ButtonSettings);
    c.Field("PanelSettings", &MenuButtons::PanelSettings);
    c.Field("SettingsLanguage", &MenuButtons::SettingsLanguage);
    c.Field("SettingsQuality", &MenuButtons::SettingsQuality);
    c.Field("SliderLevelSizeX", &MenuButtons::SliderLevelSizeX);
    c.Field("TextLevelSizeX", &MenuButtons::TextLevelSizeX);
    c.Field("SliderLevelSizeY", &MenuButtons::SliderLevelSizeY);
    c.Field("TextLevelSizeY", &MenuButtons::TextLevelSizeY);
    c.Field("SliderRoadsValue", &MenuButtons::SliderRoadsValue);
    c.Field("TextRoadsValue", &MenuButtons::TextRoadsValue);
    c.Field("SliderHumans", &MenuButtons::SliderHumans);
    c.Field("TextHuman", &MenuButtons::TextHuman);
    c.Field("SliderZombies", &MenuButtons::SliderZombies);
    c.Field("TextZombies", &MenuButtons::TextZombies);
    c.Field("SliderZombieSpawners", &MenuButtons::SliderZombieSpawners);
    c.Field("TextZombieSpawners", &MenuButtons::TextZombieSpawners);
    c.Field("LocationType", &MenuButtons::LocationType);
    c.Field("WeatherType", &MenuButtons::WeatherType);
    c.Field("TimeType", &MenuButtons::TimeType);
    c.Field("SliderFog", &MenuButtons::SliderFog);
    c.Field("TextFog", &MenuButtons::TextFog);
    c.Field("unitsCount", &MenuButtons::unitsCount);
    c.Field("unitsSelect", &MenuButtons::unitsSelect);
    c.Field("TextUnitsCount", &MenuButtons::TextUnitsCount);
    c.Field("ColorTextUnitsCount", &MenuButtons::ColorTextUnitsCount);
    c.Field("MaxLevelWin", &MenuButtons::MaxLevelWin);
    c.Field("TotalGamePoints", &MenuButtons::TotalGamePoints);
    c.Field("TotalGamePlayed", &MenuButtons::TotalGamePlayed);
    c.Field("TotalHumansSaved", &MenuButtons::TotalHumansSaved);
    c.Field("TotalZombiesKilled", &MenuButtons::TotalZombiesKilled);
    c.Field("audioSource", &MenuButtons::audioSource);
    c.Field("AudioClips", &MenuButtons::AudioClips);
    c.Field("language", &MenuButtons::language);
    c.Method<&MenuButtons::UpdateUI>("UpdateUI");
    c.Method<&MenuButtons::SaveGeneratorSettings>("SaveGeneratorSettings");
    c.Method<&MenuButtons::RandomSettings>("RandomSettings");
    c.Method<&MenuButtons::SetLanguage>("SetLanguage");
    c.Method<&MenuButtons::SetQuality>("SetQuality");
    c.Method<&MenuButtons::PlayAudio1>("PlayAudio1");
    c.Method<&MenuButtons::QuitGame>("QuitGame");
    c.Method<&MenuButtons::LoadLevel>("LoadLevel");
    c.Method<&MenuButtons::ClearProgress>("ClearProgress");
    c.Method<&MenuButtons::SwitchSettingsPanel>("SwitchSettingsPanel");
}

namespace {

// A control that is not linked reads as 0, so a menu without it still works.
float ValueOf(const Ref<Slider>& s) { return s ? s->value : 0.0f; }
int32_t IndexOf(const Ref<Dropdown>& d) { return d ? d->value : 0; }

void SetLabel(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->SetText(text);
}

}  // namespace

// Rounds by hand from the floor and the fraction above it: 2.5 has the even floor 2 and stays 2,
// 3.5 has the odd floor 3 and becomes 4, and -2.5 has the floor -3 and becomes -2.
int32_t MenuButtons::Nearest(double v) {
    // NaN fails every comparison, so it would slip past both range checks and reach the cast.
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to int32_t
    // is undefined behaviour.
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    const double lower = std::floor(v);
    const double frac = v - lower;
    double r = lower;
    if (frac > 0.5) r = lower + 1.0;
    else if (frac == 0.5) r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return static_cast<int32_t>(r);
}

std::string MenuButtons::FormatValue(double v) { return NumberFormat::General(v); }

// Sets one key without saving. Callers finish with SaveStore, so a batch of keys needs a single
// save.
void MenuButtons::Store(const std::string& key, int32_t value) {
    if (SettingsStore* store = scene().store()) store->SetInt(key, value);
}

void MenuButtons::SaveStore() {
    SettingsStore* store = scene().store();
    // A store that is not persistent is not expected to save, so its failure gives no warning.
    if (store && !store->Save() && store->persistent())
        scene().log().Warning("the menu's settings could not be saved: " + store->lastError());
}

void MenuButtons::Start() {
    if (SettingsStore* store = scene().store()) {
        // HasKey guards each read: with no stored value, the field keeps the number it already
        // has.
        if (store->HasKey("TotalGamePlayed")) TotalGamePlayed = store->GetInt("TotalGamePlayed");
        if (store->HasKey("GamePoints")) TotalGamePoints = store->GetInt("GamePoints");
        if (store->HasKey("HumansSaved")) TotalHumansSaved = store->GetInt("HumansSaved");
        if (store->HasKey("ZombiesKilled")) TotalZombiesKilled = store->GetInt("ZombiesKilled");
        // Without notifying: the two set-ups below apply both choices anyway.
        if (store->HasKey("GameQuality") && SettingsQuality) SettingsQuality->SetValueWithoutNotify(store->GetInt("GameQuality"));
        // Dropdown entries count from 0 and language codes from 1, so stored code 2 selects entry
        // 1. SetLanguage adds the 1 back.
        if (store->HasKey("GameLanguage") && SettingsLanguage)
            SettingsLanguage->SetValueWithoutNotify(store->GetInt("GameLanguage") - 1);
    }
    // Both calls read their dropdown and store what they find, so they must follow the loading
    // above. Run earlier, they would replace the saved choices with the dropdowns' initial
    // entries.
    SetLanguage();
    SetQuality();
    SetLabel(TextTotalGamesPlayed, std::to_string(TotalGamePlayed));
    SetLabel(TextTotalGamePoints, std::to_string(TotalGamePoints));
    SetLabel(TextTotalHumansSaved, std::to_string(TotalHumansSaved));
    SetLabel(TextTotalZombiesKilled, std::to_string(TotalZombiesKilled));
    // The generator controls are not loaded from the store, so this call writes their current
    // positions over the generator keys saved before.
    UpdateUI();
}

void MenuButtons::UpdateUI() {
    SetLabel(TextLevelSizeX, FormatValue(ValueOf(SliderLevelSizeX)));
    SetLabel(TextLevelSizeY, FormatValue(ValueOf(SliderLevelSizeY)));
    SetLabel(TextRoadsValue, FormatValue(ValueOf(SliderRoadsValue)));
    // The slider moves in tens of people: position 7 shows "70", and SaveGeneratorSettings stores
    // 70 by the same factor.
    SetLabel(TextHuman, FormatValue(10.0 * ValueOf(SliderHumans)));
    SetLabel(TextZombies, FormatValue(10.0 * ValueOf(SliderZombies)));
    SetLabel(TextZombieSpawners, FormatValue(ValueOf(SliderZombieSpawners)));
    SetLabel(TextFog, FormatValue(ValueOf(SliderFog)));
    // Counted afresh on each call, since the field keeps the last total.
    unitsCount = 0;
    for (const Ref<Toggle>& t : unitsSelect)
        if (t && t->isOn) ++unitsCount;
    SetLabel(TextUnitsCount, std::to_string(unitsCount) + "/8");
    if (Text* label = TextUnitsCount.get()) {
        // Up to 8 units use colour 0; the ninth switches the label to colour 1. If the list has no
        // such entry, the label keeps its colour.
        const size_t which = unitsCount > 8 ? 1 : 0;
        if (which < ColorTextUnitsCount.size()) label->color = ColorTextUnitsCount[which];
    }
    // Must stay after the count, because the saving code reads unitsCount.
    SaveGeneratorSettings();
}

// Reads the controls directly but takes unitsCount as UpdateUI left it, so call it through
// UpdateUI after a toggle changes.
void MenuButtons::SaveGeneratorSettings() {
    // The stored size is two cells larger than the label shows: a slider at 20 stores 22.
    // RandomSettings adds the same 2.
    Store("gen_MapSizeWidth", Nearest(static_cast<double>(ValueOf(SliderLevelSizeX)) + 2.0));
    Store("gen_MapSizeHeight", Nearest(static_cast<double>(ValueOf(SliderLevelSizeY)) + 2.0));
    Store("gen_MapRoadIterations", Nearest(ValueOf(SliderRoadsValue)));
    Store("gen_CurentChunkSet", IndexOf(LocationType));
    Store("gen_HumansValue", Nearest(10.0 * ValueOf(SliderHumans)));
    Store("gen_ZombiesValue", Nearest(10.0 * ValueOf(SliderZombies)));
    Store("gen_ZombiesSpawnerCount", Nearest(ValueOf(SliderZombieSpawners)));
    // The key's number is the toggle's position, so the third toggle writes "unit_UnitEnable2".
    // Reordering unitsSelect changes which unit each toggle enables.
    for (size_t i = 0; i < unitsSelect.size(); ++i) {
        const Toggle* t = unitsSelect[i].get();
        int32_t on = t && t->isOn ? 1 : 0;
        if (unitsCount > 8 && i > 8) on = 0;
        Store("unit_UnitEnable" + std::to_string(i), on);
    }
    Store("gen_OtherWeather", IndexOf(WeatherType));
    Store("gen_OtherTime", IndexOf(TimeType));
    Store("gen_OtherFog", Nearest(ValueOf(SliderFog)));
    SaveStore();
}

// Since the sliders, toggles and labels do not move, a later UpdateUI replaces these random values
// with what the controls show.
void MenuButtons::RandomSettings() {
    Random& rng = scene().random();
    // Draws within the slider's own limits, converted to stored units before rounding. With limits
    // 5 and 30, scale 1 and add 2, the draw runs from 7 to 32. Scale and add must match
    // SaveGeneratorSettings for the same key. A missing slider has both limits 0, which leaves
    // just `add`.
    auto between = [&](const Ref<Slider>& s, double scale, double add) {
        const double lo = s ? static_cast<double>(s->minValue) : 0.0;
        const double hi = s ? static_cast<double>(s->maxValue) : 0.0;
        return Nearest(static_cast<double>(rng.Range(static_cast<float>(scale * lo + add), static_cast<float>(scale * hi + add))));
    };
    Store("gen_MapSizeWidth", between(SliderLevelSizeX, 1.0, 2.0));
    Store("gen_MapSizeHeight", between(SliderLevelSizeY, 1.0, 2.0));
    Store("gen_MapRoadIterations", between(SliderRoadsValue, 1.0, 0.0));
    Store("gen_CurentChunkSet", rng.Range(0, 3));
    Store("gen_HumansValue", between(SliderHumans, 10.0, 0.0));
    Store("gen_ZombiesValue", between(SliderZombies, 10.0, 0.0));
    Store("gen_ZombiesSpawnerCount", between(SliderZombieSpawners, 1.0, 0.0));
    // Roster position 0 is the evacuation helicopter: without it nobody can be saved.
    Store("unit_UnitEnable0", 1);
    for (size_t i = 1; i < unitsSelect.size(); ++i) Store("unit_UnitEnable" + std::to_string(i), rng.Range(0, 2));
    Store("gen_OtherWeather", rng.Range(0, 2));
    Store("gen_OtherTime", rng.Range(0, 4));
    Store("gen_OtherFog", between(SliderFog, 1.0, 0.0));
    SaveStore();
}

void MenuButtons::SetLanguage() {
    const int32_t code = IndexOf(SettingsLanguage) + 1;
    // Stored here as well as in Language::SetLanguage, so the choice is kept even when no Language
    // is linked.
    Store("GameLanguage", code);
    SaveStore();
    if (Language* l = language.get()) l->SetLanguage(code);
}

// The dropdown's entry number is used directly as the quality level, so the entries must follow
// the order of the levels.
void MenuButtons::SetQuality() {
    const int32_t level = IndexOf(SettingsQuality);
    Store("GameQuality", level);
    SaveStore();
    QualitySettings::Of(scene()).SetLevel(level);
}

void MenuButtons::PlayAudio(const AudioClip* clip, float volume) {
    if (AudioSource* s = audioSource.get()) s->PlayOneShot(clip, volume);
}

void MenuButtons::PlayAudio1(int32_t index) {
    // Checked before the cast to size_t, which would turn a negative index into a huge one. A bad
    // index is logged and plays nothing.
    if (index < 0 || static_cast<size_t>(index) >= AudioClips.size()) {
        scene().log().Error("MenuButtons.PlayAudio1: there is no clip " + std::to_string(index) + " (AudioClips has " +
                            std::to_string(AudioClips.size()) + ")");
        return;
    }
    PlayAudio(AudioClips[static_cast<size_t>(index)].get(), 1.0f);
}

void MenuButtons::QuitGame() { scene().Quit(); }

void MenuButtons::LoadLevel(int32_t index) { scene().LoadLevel(index); }

void MenuButtons::ClearProgress() {
    if (SettingsStore* store = scene().store()) store->DeleteAll();
    // Saves at once, so the deletion does not wait for the next settings change.
    SaveStore();
}

void MenuButtons::SwitchSettingsPanel() {
    // Flips the panel's present state instead of a remembered flag, so it stays right if something
    // else opened or closed the panel.
    if (GameObject* p = PanelSettings.get()) p->SetActive(!p->activeSelf());
}

}  // namespace ls
