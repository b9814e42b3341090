#pragma once
#include <cstdint>

#include "match/GameController.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

// The level's sound bed: the ambient loop for the location and time of day, the match music,
// and the cross-fade to the final-phase music in the last 36 seconds of the match.
class GameAudioController : public Behaviour {
public:
    // Seconds of match time left below which the final-phase music takes over.
    static constexpr float kFinalPhaseSeconds = 36.0f;
    // Share of the gap to the target volume closed per second of game time.
    static constexpr float kFadeRate = 0.2f;

    Ref<AudioSource> musicAmbient;
    Ref<AudioSource> musicAmbientEnd;
    Ref<AudioSource> soundsAmbient;
    AssetRef<AudioClip> soundAmbientCityDay;
    AssetRef<AudioClip> soundAmbientCityNight;
    AssetRef<AudioClip> soundAmbientNatureDay;
    AssetRef<AudioClip> soundAmbientNatureNight;
    int32_t time = 0;
    int32_t level = 0;
    // A campaign level keeps the sound of its own location and time of day.
    bool useStoredSettings = true;
    Ref<GameController> gameController;
    float timeLeft = 0.0f;  // read by nothing

    void Awake() override;
    void Update() override;

    // The ambient loop for a location (0 = city) and a time of day (0 and 1 are day).
    const AssetRef<AudioClip>& AmbientFor(int32_t location, int32_t timeOfDay) const;
};

}  // namespace ls
