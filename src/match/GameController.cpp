/*
 * Takes a match from the start button to the end panel and the stored totals. Awake reads the
 * lifetime totals, StartGame sets the clock running, and Update counts down until it calls
 * EndGame, which scores, saves and picks the result panel. GameStarted and GameOver bound the
 * phase in which time counts, and other components read GameOver to learn that the match has
 * ended. Pausing works through the scene's time scale, which ShowMenu sets to 0 and HideMenu to 1.
 */
#include "match/GameController.h"

#include <cmath>
#include <limits>

#include "command/UnitController.h"
#include "match/AdvertisementController.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

LS_CLASS(GameController) {
    c.Field("RoundTime", &GameController::RoundTime);
    c.Field("GameForTime", &GameController::GameForTime);
    c.Field("EndGameWhenNoCivilians", &GameController::EndGameWhenNoCivilians);
    c.Field("HumanSaveGoal", &GameController::HumanSaveGoal);
    c.Field("HumanSaved", &GameController::HumanSaved);
    c.Field("HumanKilled", &GameController::HumanKilled);
    c.Field("ZombiesKilled", &GameController::ZombiesKilled);
    c.Field("UI_Menu", &GameController::UI_Menu);
    c.Field("UI_Game", &GameController::UI_Game);
    c.Field("StartPanel", &GameController::StartPanel);
    c.Field("StartButton", &GameController::StartButton);
    c.Field("UnitPanel", &GameController::UnitPanel);
    c.Field("GameInfoPanel", &GameController::GameInfoPanel);
    c.Field("TextTimeLeft", &GameController::TextTimeLeft);
    c.Field("TextHumanSaveGoal", &GameController::TextHumanSaveGoal);
    c.Field("TextHumanSaved", &GameController::TextHumanSaved);
    c.Field("TextZombiesKilled", &GameController::TextZombiesKilled);
    c.Field("TextHumanKilled", &GameController::TextHumanKilled);
    c.Field("EndPanel", &GameController::EndPanel);
    c.Field("WinPanel", &GameController::WinPanel);
    c.Field("LoosePanel", &GameController::LoosePanel);
    c.Field("StatisticHumanSaveGoal", &GameController::StatisticHumanSaveGoal);
    c.Field("StatisticHumanSaved", &GameController::StatisticHumanSaved);
    c.Field("StatisticZombiesKilled", &GameController::StatisticZombiesKilled);
    c.Field("StatisticHumanKilled", &GameController::StatisticHumanKilled);
    c.Field("StatisticScore", &GameController::StatisticScore);
    c.Field("Sound_start", &GameController::Sound_start);
    c.Field("Sound_click", &GameController::Sound_click);
    c.Field("Sound_ambient", &GameController::Sound_ambient);
    c.Field("Sound_music", &GameController::Sound_music);
    c.Field("Sound_random_sounds", &GameController::Sound_random_sounds);
    c.Field("GameStarted", &GameController::GameStarted);
    c.Field("GameOver", &GameController::GameOver);
    c.Field("audioSource", &GameController::audioSource);
    c.Field("unitController", &GameController::unitController);
    c.Field("adController", &GameController::adController);
    c.Field("totalGamePoints", &GameController::totalGamePoints);
    c.Field("currentScore", &GameController::currentScore);
    c.Field("totalHumansSaved", &GameController::totalHumansSaved);
    c.Field("totalZombiesKilled", &GameController::totalZombiesKilled);
    c.Method<&GameController::StartGame>("StartGame");
    c.Method<&GameController::EndGame>("EndGame");
    c.Method<&GameController::EndWin>("EndWin");
    c.Method<&GameController::EndDefeat>("EndDefeat");
    c.Method<&GameController::BackToMenu>("BackToMenu");
    c.Method<&GameController::NextLevel>("NextLevel");
    c.Method<&GameController::RestartLevel>("RestartLevel");
    c.Method<&GameController::PlaySoundMenuButton>("PlaySoundMenuButton");
    c.Method<&GameController::ShowMenu>("ShowMenu");
    c.Method<&GameController::HideMenu>("HideMenu");
}

namespace {

// A panel that is unset or gone is skipped, so a level need not supply all of them.
void SetShown(const ObjectRef& panel, bool shown) {
    if (GameObject* o = panel.get()) o->SetActive(shown);
}

void SetLabel(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->SetText(text);
}

// Lifetime totals grow without bound over years of play; stop at the top instead of wrapping
// round to a negative total.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    // Widening one operand makes the addition 64-bit, where two 32-bit values cannot overflow:
    // 2147483647 + 1 gives 2147483648 and is cut back to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

}  // namespace

// Works on whole tenths: 12.34 becomes 123 and prints "12.3", 60 becomes 600 and prints "60", and
// 0.46 becomes 5 and prints ".5". Infinite or NaN input gives an empty text.
std::string GameController::FormatTimeLeft(float seconds) {
    if (!std::isfinite(seconds)) return "";
    // Tenths, rounded half away from zero; doubles keep every float's tenths exact enough.
    const double tenthsExact = std::fabs(static_cast<double>(seconds)) * 10.0;
    // The bound lies below the 64-bit limit of about 9.2e18, past which llround has no defined
    // result.
    if (tenthsExact >= 9.0e17) return "";  // beyond any clock; never a match's time
    const int64_t tenths = std::llround(tenthsExact);
    // Tested before the sign is written, so -0.04 gives an empty text and not a lone minus.
    if (tenths == 0) return "";
    std::string out = seconds < 0.0f ? "-" : "";
    const int64_t whole = tenths / 10;
    const int64_t fraction = tenths % 10;
    if (whole > 0) out += std::to_string(whole);
    if (fraction > 0) out += "." + std::to_string(fraction);
    return out;
}

// With 10 saved, 20 zombies, a goal of 5 and 3 killed, the score is 80 + 40 - 15 - 6 = 99. With
// nothing but the goal of 5 the sum is -15, which scores 0.
int32_t GameController::ComputeScore(int32_t humanSaved, int32_t zombiesKilled, int32_t humanSaveGoal, int32_t humanKilled) {
    // In 64 bits, so that huge counters clamp instead of wrapping round into the range.
    const int64_t score = 8 * static_cast<int64_t>(humanSaved) + 2 * static_cast<int64_t>(zombiesKilled) -
                          3 * static_cast<int64_t>(humanSaveGoal) - 2 * static_cast<int64_t>(humanKilled);
    if (score < 0) return 0;
    if (score > 99999) return 99999;
    return static_cast<int32_t>(score);
}

void GameController::Awake() {
    unitController = scene().FindFirst<UnitController>(true);
    adController = scene().FindFirst<AdvertisementController>(true);
    GameOver = false;
    SetShown(GameInfoPanel, false);
    // These totals are the baseline to which SaveProgress adds the match; a key the store lacks
    // leaves its field as it was.
    if (SettingsStore* store = scene().store()) {
        if (store->HasKey("GamePoints")) totalGamePoints = store->GetInt("GamePoints");
        if (store->HasKey("HumansSaved")) totalHumansSaved = store->GetInt("HumansSaved");
        if (store->HasKey("ZombiesKilled")) totalZombiesKilled = store->GetInt("ZombiesKilled");
    }
}

void GameController::Update() {
    if (scene().input().GetKeyDown(Key::Escape)) ShowMenu();
    // Comes before the early return, so the labels are also kept up to date before the start and
    // after the end.
    WriteLabels();
    if (!GameStarted || GameOver) return;
    if (GameForTime) {
        // Tested before it is decreased: the match ends in the frame after the time ran out.
        if (RoundTime > 0.0f) {
            // With 0.01 left and a step of 0.016 this goes to -0.006; the next counted frame sets
            // it to 0 and ends the match.
            RoundTime -= time().deltaTime;
        } else {
            RoundTime = 0.0f;
            EndGame();
            // Without this return an empty Humans list could call EndGame a second time in the
            // same frame and save again.
            return;
        }
    }
    if (EndGameWhenNoCivilians) {
        UnitController* units = unitController.get();
        if (units && units->Humans.empty()) EndGame();
    }
}

void GameController::WriteLabels() {
    SetLabel(TextHumanSaveGoal, std::to_string(HumanSaveGoal));
    SetLabel(TextTimeLeft, FormatTimeLeft(RoundTime));
    SetLabel(TextHumanKilled, std::to_string(HumanKilled));
    SetLabel(TextHumanSaved, std::to_string(HumanSaved));
    SetLabel(TextZombiesKilled, std::to_string(ZombiesKilled));
}

void GameController::StartGame() {
    PlayOneShot(Sound_start.get(), 0.8f);
    SetShown(StartButton, false);
    SetShown(GameInfoPanel, true);
    SetShown(StartPanel, true);
    // Group spawners belong to the population code; they are reached by class name, so a level
    // without any (or a build without them) simply has none to call.
    if (const ClassDescriptor* spawner = ClassRegistry::Find("GroupSpawner")) {
        static const NameId kSpawn = Names::Intern("Spawn");
        // Collected first and called after the walk, so a Spawn that adds or removes objects does
        // not disturb the search in progress.
        std::vector<Behaviour*> spawners;
        scene().ForEachOfClass(*spawner, false, [&](Behaviour* b) { spawners.push_back(b); });
        for (Behaviour* b : spawners) scene().Call(*b, kSpawn);
    }
    // From here on an empty Humans list can end the match, so the spawners are called first.
    GameStarted = true;
}

void GameController::EndGame() {
    SetShown(EndPanel, true);
    SetShown(StartPanel, false);
    SetShown(GameInfoPanel, false);
    SetShown(UnitPanel, false);
    // Stops the countdown in Update and blocks ShowMenu; GameSpeed, CampaignProgress and
    // FirstMatchGuide watch this flag as well.
    GameOver = true;
    SetLabel(StatisticHumanSaved, std::to_string(HumanSaved));
    SetLabel(StatisticHumanSaveGoal, std::to_string(HumanSaveGoal));
    SetLabel(StatisticZombiesKilled, std::to_string(ZombiesKilled));
    SetLabel(StatisticHumanKilled, std::to_string(HumanKilled));
    // Must come before SaveProgress, which adds currentScore to the stored points.
    currentScore = ComputeScore(HumanSaved, ZombiesKilled, HumanSaveGoal, HumanKilled);
    SetLabel(StatisticScore, std::to_string(currentScore));
    SaveProgress();
    // Reaching the goal exactly is a win, and CampaignProgress uses the same comparison to open
    // the next level.
    if (HumanSaved < HumanSaveGoal) EndDefeat();
    else EndWin();
}

void GameController::EndWin() {
    SetShown(WinPanel, true);
    SetShown(LoosePanel, false);
}

void GameController::EndDefeat() {
    SetShown(WinPanel, false);
    SetShown(LoosePanel, true);
}

// The score is worked out in EndGame, so leaving or restarting in mid-match adds no points, while
// the civilians saved and zombies killed so far are still added.
void GameController::SaveProgress() {
    SettingsStore* store = scene().store();
    if (!store) return;
    const int32_t played = store->HasKey("TotalGamePlayed") ? SaturatingAdd(store->GetInt("TotalGamePlayed"), 1) : 1;
    store->SetInt("TotalGamePlayed", played);
    // Always the totals read at level start plus this match, so saving twice never counts twice.
    store->SetInt("GamePoints", SaturatingAdd(totalGamePoints, currentScore));
    store->SetInt("HumansSaved", SaturatingAdd(totalHumansSaved, HumanSaved));
    store->SetInt("ZombiesKilled", SaturatingAdd(totalZombiesKilled, ZombiesKilled));
    if (!store->Save()) scene().log().Warning("settings: progress not saved: " + store->lastError());
}

void GameController::BackToMenu() {
    // The pause menu may have left the scale at 0, so time is set going again before the level
    // changes.
    scene().SetTimeScale(1.0f);
    SaveProgress();
    scene().LoadLevel(0);
}

void GameController::NextLevel() {
    // After the last level the way on is the main menu.
    int next = scene().levelIndex() + 1;
    // With five levels, index 4 gives 5, which is past the end and becomes 0.
    if (next >= scene().levelCount()) next = 0;
    scene().LoadLevel(next);
}

void GameController::RestartLevel() {
    SaveProgress();
    scene().SetTimeScale(1.0f);
    scene().LoadLevel(scene().levelIndex());
}

void GameController::PlaySoundMenuButton() { PlayOneShot(Sound_click.get(), 1.0f); }

void GameController::ShowMenu() {
    // Once the match is over Escape has no effect here, so time is not frozen behind the end
    // panel.
    if (GameOver) return;
    SetShown(UI_Menu, true);
    SetShown(UI_Game, false);
    scene().SetTimeScale(0.0f);
}

void GameController::HideMenu() {
    SetShown(UI_Game, true);
    SetShown(UI_Menu, false);
    // Resuming sets 1 and not the speed from before the pause; GameSpeed picks this up in its
    // Update and marks the matching button.
    scene().SetTimeScale(1.0f);
}

void GameController::GamePlaySound(const AudioClip* clip, float volume) { PlayOneShot(clip, volume); }

void GameController::PlayOneShot(const AudioClip* clip, float volume) {
    AudioSource* source = audioSource.get();
    if (source && clip) source->PlayOneShot(clip, volume);
}

}  // namespace ls
