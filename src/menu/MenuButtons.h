#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/MathUtil.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace ls {

class Language;

// The main menu: lifetime statistics, the settings panel (language, quality), the generator
// controls and the unit toggles, each change written to the settings store for the next level,
// random settings, clearing the progress, starting a level, quitting and button sounds.
class MenuButtons : public Behaviour {
public:
    Ref<Text> TextTotalGamesPlayed;
    Ref<Text> TextTotalGamePoints;
    Ref<Text> TextTotalHumansSaved;
    Ref<Text> TextTotalZombiesKilled;
    ObjectRef ButtonSettings;
    ObjectRef PanelSettings;
    Ref<Dropdown> SettingsLanguage;
    Ref<Dropdown> SettingsQuality;
    Ref<Slider> SliderLevelSizeX;
    Ref<Text> TextLevelSizeX;
    Ref<Slider> SliderLevelSizeY;
    Ref<Text> TextLevelSizeY;
    Ref<Slider> SliderRoadsValue;
    Ref<Text> TextRoadsValue;
    Ref<Slider> SliderHumans;
    Ref<Text> TextHuman;
    Ref<Slider> SliderZombies;
    Ref<Text> TextZombies;
    Ref<Slider> SliderZombieSpawners;
    Ref<Text> TextZombieSpawners;
    Ref<Dropdown> LocationType;
    Ref<Dropdown> WeatherType;
    Ref<Dropdown> TimeType;
    Ref<Slider> SliderFog;
    Ref<Text> TextFog;
    int32_t unitsCount = 0;
    std::vector<Ref<Toggle>> unitsSelect;
    Ref<Text> TextUnitsCount;
    std::vector<Vec4> ColorTextUnitsCount;
    int32_t MaxLevelWin = 0;
    int32_t TotalGamePoints = 0;
    int32_t TotalGamePlayed = 0;
    int32_t TotalHumansSaved = 0;
    int32_t TotalZombiesKilled = 0;
    Ref<AudioSource> audioSource;
    std::vector<AssetRef<AudioClip>> AudioClips;
    Ref<Language> language;

    void Start() override;

    void UpdateUI();
    void SaveGeneratorSettings();
    void RandomSettings();
    void SetLanguage();
    void SetQuality();
    // Two arguments, so code-side only; the controls use PlayAudio1.
    void PlayAudio(const AudioClip* clip, float volume);
    void PlayAudio1(int32_t index);
    void QuitGame();
    void LoadLevel(int32_t index);
    void ClearProgress();
    void SwitchSettingsPanel();

    // Nearest integer, a half going to the even neighbour; saturates at the int32 limits, and
    // NaN gives 0.
    static int32_t Nearest(double v);
    // A slider value for a label: shortest general form ("12", "2.5"), with the decimal
    // separator of the player's locale ("2,5" under a comma locale).
    static std::string FormatValue(double v);

private:
    void Store(const std::string& key, int32_t value);
    void SaveStore();
};

}  // namespace ls
