// The settings panel's sound and window controls: what they store under their own keys, what a
// later start reads back, what a bad stored value becomes, and that the volumes reach the sound
// the game plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <vector>

#include "MenuFixture.h"
#include "common/GameProcess.h"
#include "menu/MenuPlayerSettings.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/platform/PlayerSettings.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Toggle.h"

namespace ls::test {
namespace {

// Copies the store's entries into a map ordered by key, so two snapshots compare by content and
// the order in which the store lists them does not matter.
std::map<std::string, int32_t> Entries(const SettingsStore& s) {
    std::map<std::string, int32_t> out;
    for (const auto& [k, v] : s.Entries()) out[k] = v;
    return out;
}

const char* const kPanel = "MenuCanvas/PanelSettings/";

// Two starts share one folder. The inner block destroys the first scene and its store before the
// second store opens, so what the second panel shows has to come back from the saved file.
TEST(PlayerSettings, PanelStoresItsOwnKeysAndTheNextStartShowsThem) {
    SystemLocale locale("en_US.UTF-8");
    StoreFolder folder;
    {
        SettingsStore store(folder.path());
        MenuScene m(store);
        // Taken after the menu is up, so keys the menu writes for itself at startup are on both
        // sides of the later comparison and only the panel's changes differ.
        const std::map<std::string, int32_t> before = Entries(store);
        EXPECT_EQ(m.TextOf(std::string(kPanel) + "TextMusicVolume"), "70%") << "the default before anything is stored";
        EXPECT_EQ(m.Get<Dropdown>(std::string(kPanel) + "DropdownWindowSize")->captionText(), "1280 × 720");

        m.Get<Slider>(std::string(kPanel) + "SliderMusicVolume")->SetValue(35.0f);
        m.Get<Slider>(std::string(kPanel) + "SliderEffectsVolume")->SetValue(60.0f);
        m.Get<Toggle>(std::string(kPanel) + "ToggleFullscreen")->SetIsOn(true);
        // Index 2 counts from zero, the 1920 × 1080 row. One choice writes two keys, width and
        // height, which is why four controls give five changed entries below.
        m.Get<Dropdown>(std::string(kPanel) + "DropdownWindowSize")->SetValue(2);
        EXPECT_EQ(m.TextOf(std::string(kPanel) + "TextMusicVolume"), "35%");

        // Only the keys that were changed, and no key of the menu's, moved.
        std::map<std::string, int32_t> expected = before;
        expected[PlayerSettings::kMusicVolume] = 35;
        expected[PlayerSettings::kEffectsVolume] = 60;
        expected[PlayerSettings::kFullscreen] = 1;
        expected[PlayerSettings::kWindowWidth] = 1920;
        expected[PlayerSettings::kWindowHeight] = 1080;
        EXPECT_EQ(Entries(store), expected);
        // The master slider was not touched, so it must leave no key behind; the next start then
        // falls back to 100%.
        EXPECT_FALSE(store.HasKey(PlayerSettings::kMasterVolume));

        // The mixer follows at once.
        m.Frame();
        AudioMixer& mixer = m.scene.system<AudioSystem>()->mixer();
        EXPECT_FLOAT_EQ(mixer.groupVolume(AudioMixer::Group::music), 0.35f);
        EXPECT_FLOAT_EQ(mixer.groupVolume(AudioMixer::Group::effects), 0.60f);
        EXPECT_FLOAT_EQ(mixer.masterVolume(), 1.0f);
        EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    }
    // A new start, from the file.
    SettingsStore store(folder.path());
    MenuScene m(store);
    EXPECT_FLOAT_EQ(m.Get<Slider>(std::string(kPanel) + "SliderMusicVolume")->value, 35.0f);
    EXPECT_EQ(m.TextOf(std::string(kPanel) + "TextEffectsVolume"), "60%");
    EXPECT_EQ(m.TextOf(std::string(kPanel) + "TextMasterVolume"), "100%");
    EXPECT_TRUE(m.Get<Toggle>(std::string(kPanel) + "ToggleFullscreen")->isOn);
    EXPECT_EQ(m.Get<Dropdown>(std::string(kPanel) + "DropdownWindowSize")->captionText(), "1920 × 1080");
    const PlayerSettings& p = PlayerSettings::Of(m.scene);
    EXPECT_TRUE(p.fullscreen());
    EXPECT_EQ(p.windowWidth(), 1920);
}

TEST(PlayerSettings, BadStoredValuesAreClampedWithOneWarningAndLeftInTheStore) {
    struct Case {
        const char* key;
        int32_t stored;
        int32_t used;
    };
    // Each row breaks one key and gives the value the getters must report: 250 comes down to 100,
    // -5 and the lowest int32 come up to 0, and 7 for the fullscreen flag counts as on.
    const Case cases[] = {
        {PlayerSettings::kMasterVolume, 250, 100}, {PlayerSettings::kMusicVolume, -5, 0},
        {PlayerSettings::kEffectsVolume, INT32_MIN, 0}, {PlayerSettings::kFullscreen, 7, 1},
        {PlayerSettings::kWindowWidth, 10, PlayerSettings::kMinWindowWidth},
        {PlayerSettings::kWindowHeight, 99999, PlayerSettings::kMaxWindowHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        StoreFolder folder;
        SettingsStore store(folder.path());
        store.SetInt(c.key, c.stored);
        // A size needs both sides; the other one is fine.
        if (std::string(c.key) == PlayerSettings::kWindowWidth) store.SetInt(PlayerSettings::kWindowHeight, 900);
        if (std::string(c.key) == PlayerSettings::kWindowHeight) store.SetInt(PlayerSettings::kWindowWidth, 1600);
        // Snapshot before any scene reads the store, so a clamped value written back over the
        // stored one would show up at the end as a difference.
        const std::map<std::string, int32_t> before = Entries(store);
        Scene scene;
        std::vector<std::string> warnings;
        // The sink goes in before the settings are first asked for, because it has to catch the
        // warning from that first read.
        scene.log().SetSink([&](LogLevel level, const std::string& line) {
            if (level == LogLevel::Warning) warnings.push_back(line);
        });
        scene.SetStore(&store);
        const PlayerSettings& p = PlayerSettings::Of(scene);
        PlayerSettings::Of(scene);  // asked again: read once
        const std::map<std::string, int32_t> read = {
            {PlayerSettings::kMasterVolume, p.masterVolume()}, {PlayerSettings::kMusicVolume, p.musicVolume()},
            {PlayerSettings::kEffectsVolume, p.effectsVolume()}, {PlayerSettings::kFullscreen, p.fullscreen() ? 1 : 0},
            {PlayerSettings::kWindowWidth, p.windowWidth()}, {PlayerSettings::kWindowHeight, p.windowHeight()}};
        EXPECT_EQ(read.at(c.key), c.used);
        // The second Of above must not add another warning. ASSERT rather than EXPECT, since the
        // next lines index warnings[0].
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(std::to_string(c.stored)), std::string::npos) << warnings[0];
        EXPECT_EQ(Entries(store), before);
    }
}

// The game's own sound, headless: the first seconds of level 1 (ambience and music) as a WAV.
double Loudness(const std::string& name, const std::map<std::string, int32_t>& keys, std::string& output) {
    const std::string wav = ProcessTempPath("ls_menu_volume_", name + ".wav");
    const std::string settings = ProcessTempPath("ls_menu_volume_", name + ".db");
    // Keys left from an earlier run would count as stored, so the database goes together with its
    // SQLite side files; a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    {
        // The block closes the store before the game opens the same file.
        SettingsStore store(settings);
        for (const auto& [k, v] : keys) store.SetInt(k, v);
        store.Save();
    }
    const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 3 --seconds 3 --settings " +
                                       settings + " --audio-wav " + wav);
    output = run.output;
    // Loudness is never negative, so -1 marks a failed run: it fails the baseline's floor of 50
    // and, as a ratio, every row's lower bound.
    if (run.status != 0) return -1.0;
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= 44) return -1.0;
    // 16-bit PCM after the 44-byte header (WavWriter's format).
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2, ++n) {
        // Low byte first. The casts to uint8_t stop a negative char from spreading its sign over
        // the high byte: 0x18 0xFC gives 0xFC18, which is -1000.
        const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        sum += static_cast<double>(s) * s;
    }
    // Root mean square: samples 300 and -400 give the root of 125000, about 354.
    return std::sqrt(sum / static_cast<double>(n));
}

TEST(PlayerSettings, StoredVolumesMakeTheGameQuieter) {
    std::string output;
    // Music is set to 100 because its default of 70 would lower the baseline the other runs are
    // divided by.
    const double full = Loudness("full", {{PlayerSettings::kMusicVolume, 100}}, output);
    ASSERT_GT(full, 50.0) << "level 1 should make some sound\n" << output;
    EXPECT_EQ(output.find("has no receiver"), std::string::npos) << output;
    struct Case {
        const char* name;
        std::map<std::string, int32_t> keys;
        double low, high;  // loudness relative to full
    };
    // 25 of 100 should give a ratio near 0.25. In the last two rows the lower bound shows the
    // other group still sounds, the upper one that the muted group was heard in the baseline.
    const Case cases[] = {
        {"master25", {{PlayerSettings::kMasterVolume, 25}, {PlayerSettings::kMusicVolume, 100}}, 0.2, 0.3},
        {"silent", {{PlayerSettings::kMasterVolume, 0}}, 0.0, 0.01},
        // Music alone off, or effects alone off: quieter, not silent.
        {"nomusic", {{PlayerSettings::kMusicVolume, 0}}, 0.02, 0.98},
        {"noeffects", {{PlayerSettings::kEffectsVolume, 0}, {PlayerSettings::kMusicVolume, 100}}, 0.02, 0.98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double r = Loudness(c.name, c.keys, output) / full;
        EXPECT_GE(r, c.low) << output;
        EXPECT_LE(r, c.high) << output;
    }
}

}  // namespace
}  // namespace ls::test
