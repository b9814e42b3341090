/*
 * Starts the level's ambient sound and music once, then mixes two music sources frame by frame.
 * Awake settles time and level before AmbientFor picks a clip from them, and assigns that clip
 * before playing it. Update follows RoundTime of the GameController and leaves the sources alone
 * if there is none.
 */
#include "world/GameAudioController.h"

#include <algorithm>

#include "runtime/core/Time.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

// Any location but 0 counts as nature, and any time from 2 up as night: location 3 at time 1 gives
// soundAmbientNatureDay.
const AssetRef<AudioClip>& GameAudioController::AmbientFor(int32_t location, int32_t timeOfDay) const {
    const bool day = timeOfDay < 2;
    if (location == 0) return day ? soundAmbientCityDay : soundAmbientCityNight;
    return day ? soundAmbientNatureDay : soundAmbientNatureNight;
}

void GameAudioController::Awake() {
    gameController = scene().FindFirst<GameController>();
    if (const SettingsStore* store = useStoredSettings ? scene().store() : nullptr) {
        // Each key replaces its field only if present; otherwise the value set on the object
        // stands.
        if (store->HasKey("gen_OtherTime")) time = store->GetInt("gen_OtherTime");
        if (store->HasKey("gen_CurentChunkSet")) level = store->GetInt("gen_CurentChunkSet");
    }
    if (AudioSource* ambient = soundsAmbient.get()) ambient->clip = AmbientFor(level, time);
    else scene().log().Error("GameAudioController: soundsAmbient is not set");
    if (AudioSource* music = musicAmbient.get()) music->Play();
    if (AudioSource* ambient = soundsAmbient.get()) ambient->Play();
}

void GameAudioController::Update() {
    const GameController* gc = gameController.get();
    if (!gc) return;
    AudioSource* music = musicAmbient.get();
    AudioSource* finale = musicAmbientEnd.get();
    if (gc->RoundTime < kFinalPhaseSeconds) {
        // Behaviour::time() is qualified because the field time hides it. A frame of 0.02 s gives
        // t = 0.004, which takes music at 0.5 down to 0.498; the cap at 1 keeps a very long frame
        // from overshooting the target.
        const float t = std::min(kFadeRate * Behaviour::time().deltaTime, 1.0f);
        if (music) music->volume += (0.0f - music->volume) * t;
        if (finale) finale->volume += (1.0f - finale->volume) * t;
    }
    // A silent source is switched off; it comes back (and starts, if set to) once it is heard.
    if (music) music->SetEnabled(music->volume > 0.0f);
    if (finale) finale->SetEnabled(finale->volume > 0.0f);
}

LS_CLASS(GameAudioController) {
    c.Field("musicAmbient", &GameAudioController::musicAmbient);
    c.Field("musicAmbientEnd", &GameAudioController::musicAmbientEnd);
    c.Field("soundsAmbient", &GameAudioController::soundsAmbient);
    c.Field("soundAmbientCityDay", &GameAudioController::soundAmbientCityDay);
    c.Field("soundAmbientCityNight", &GameAudioController::soundAmbientCityNight);
    c.Field("soundAmbientNatureDay", &GameAudioController::soundAmbientNatureDay);
    c.Field("soundAmbientNatureNight", &GameAudioController::soundAmbientNatureNight);
    c.Field("time", &GameAudioController::time);
    c.Field("level", &GameAudioController::level);
    c.Field("useStoredSettings", &GameAudioController::useStoredSettings);
    c.Field("gameController", &GameAudioController::gameController);
    c.Field("timeLeft", &GameAudioController::timeLeft);
}

}  // namespace ls
