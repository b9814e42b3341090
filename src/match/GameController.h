#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Text.h"

namespace ls {

class AdvertisementController;
class UnitController;

// Runs one match on a level: waits for the player's start, counts the time down, ends the match
// when the time is up or no civilians are left, scores it, shows the win or defeat panel and adds
// the match to the lifetime totals. Also pauses, restarts and leaves the level, owns the shared
// sound source and the match counters that the units raise.
class GameController : public Behaviour {
public:
    float RoundTime = 0.0f;
    bool GameForTime = false;
    bool EndGameWhenNoCivilians = false;
    int32_t HumanSaveGoal = 0;
    int32_t HumanSaved = 0;
    int32_t HumanKilled = 0;
    int32_t ZombiesKilled = 0;
    ObjectRef UI_Menu;
    ObjectRef UI_Game;
    ObjectRef StartPanel;
    ObjectRef StartButton;
    ObjectRef UnitPanel;
    ObjectRef GameInfoPanel;
    Ref<Text> TextTimeLeft;
    Ref<Text> TextHumanSaveGoal;
    Ref<Text> TextHumanSaved;
    Ref<Text> TextZombiesKilled;
    Ref<Text> TextHumanKilled;
    ObjectRef EndPanel;
    ObjectRef WinPanel;
    ObjectRef LoosePanel;
    Ref<Text> StatisticHumanSaveGoal;
    Ref<Text> StatisticHumanSaved;
    Ref<Text> StatisticZombiesKilled;
    Ref<Text> StatisticHumanKilled;
    Ref<Text> StatisticScore;
    AssetRef<AudioClip> Sound_start;
    AssetRef<AudioClip> Sound_click;
    AssetRef<AudioClip> Sound_ambient;
    AssetRef<AudioClip> Sound_music;
    std::vector<AssetRef<AudioClip>> Sound_random_sounds;
    bool GameStarted = false;
    bool GameOver = false;
    Ref<AudioSource> audioSource;
    Ref<UnitController> unitController;
    Ref<AdvertisementController> adController;
    int32_t totalGamePoints = 0;
    int32_t currentScore = 0;
    int32_t totalHumansSaved = 0;
    int32_t totalZombiesKilled = 0;

    void Awake() override;
    void Update() override;

    void StartGame();
    void EndGame();
    void EndWin();
    void EndDefeat();
    void BackToMenu();
    void NextLevel();
    void RestartLevel();
    void PlaySoundMenuButton();
    void ShowMenu();
    void HideMenu();
    void GamePlaySound(const AudioClip* clip, float volume);

    // The time left as "#.#": one rounded decimal at most, no leading zero, no trailing ".0",
    // and nothing at all once it rounds to zero.
    static std::string FormatTimeLeft(float seconds);
    // 8 per civilian saved, 2 per zombie, minus 3 per civilian of the goal and 2 per civilian
    // killed, kept within 0..99999.
    static int32_t ComputeScore(int32_t humanSaved, int32_t zombiesKilled, int32_t humanSaveGoal, int32_t humanKilled);

private:
    void SaveProgress();
    void WriteLabels();
    void PlayOneShot(const AudioClip* clip, float volume);
};

}  // namespace ls
