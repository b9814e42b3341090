/*
 * Turns each frame's unscaled time into mixed samples and hands them to a WAV writer, a sink, or
 * both. The late phase updates player volumes and source gains first, so the mix that follows
 * already heads for them. Sources are held as raw pointers and must be removed before they are
 * destroyed.
 */
#include "runtime/audio/AudioSystem.h"

#include <algorithm>

#include "runtime/audio/AudioSource.h"
#include "runtime/platform/PlayerSettings.h"
#include "runtime/scene/Scene.h"

namespace ls {

AudioSystem::AudioSystem(Scene& scene) : clips_(std::make_unique<ClipLibrary>()) {
    for (const AudioClip& c : clips_->clips()) scene.assets().Add<AudioClip>(c.name(), &c);
    ApplyVolumes(scene);
    // Gains start at 1, so without this the first 735 frames would ramp from full volume to the
    // player's setting.
    mixer_.SettleVolumes();
}

void AudioSystem::ApplyVolumes(Scene& scene) {
    // The player's volumes, as they stand now: the settings panel changes them while sound plays.
    const PlayerSettings& volumes = PlayerSettings::Of(scene);
    mixer_.SetMasterVolume(volumes.masterGain());
    mixer_.SetGroupVolume(AudioMixer::Group::music, volumes.musicGain());
    mixer_.SetGroupVolume(AudioMixer::Group::effects, volumes.effectsGain());
}

AudioSystem::~AudioSystem() { wav_.Close(); }

bool AudioSystem::RecordTo(const std::string& path, std::string& why) {
    if (!wav_.Open(path)) {
        why = wav_.lastError();
        return false;
    }
    return true;
}

void AudioSystem::Add(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

void AudioSystem::LatePhase(Scene& scene) {
    ApplyVolumes(scene);
    for (AudioSource* s : sources_) s->Refresh(*this);
    const int frames = mixer_.FramesFor(scene.time().unscaledDeltaTime);
    if (frames <= 0) return;
    buffer_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    mixer_.Mix(buffer_.data(), frames);
    // Mixing still runs when disabled, so voices advance and end on time and a recording keeps its
    // length, in silence.
    if (!enabled_) std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    if (wav_.isOpen()) wav_.Write(buffer_.data(), frames);
    if (sink_) sink_(buffer_.data(), frames);
}

}  // namespace ls
