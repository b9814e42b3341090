#pragma once
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

template <>
struct AssetKindName<AudioClip> {
    static constexpr const char* kName = "a sound clip";
};

class AudioSystem;

// A sound source: one clip that plays (and may loop) at a volume, plus any number of one-shot
// clips overlapping it. Volume changes reach the playing sound every frame, with a short ramp.
// Disabling or destroying the source stops everything it plays.
class AudioSource : public Behaviour {
public:
    AssetRef<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play();
    void Stop();
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f) { PlayOneShot(oneShot.get(), volumeScale); }
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

    // For the audio system: pushes the current volume to the voices.
    void Refresh(AudioSystem& system);

    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : Behaviour(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnAwake(o.playOnAwake), mute(o.mute) {}

private:
    AudioSystem* System() const;
    float Gain() const;
    int voice_ = 0;
    std::vector<std::pair<int, float>> oneShots_;  // voice id, volume scale
};

}  // namespace ls
