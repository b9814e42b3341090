/*
 * Drives mixer voices for one scene component, holding only their ids: one for the main clip and a
 * list for overlapping one-shots. Enabling registers the source with the audio system, whose late
 * phase calls Refresh to push the current gain and drop the ids of finished voices. An id of 0
 * means no voice, which is also what the mixer returns when it cannot start a clip.
 */
#include "runtime/audio/AudioSource.h"

#include <algorithm>

#include "runtime/audio/AudioSystem.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(AudioSource) {
    c.Field("clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("loop", &AudioSource::loop);
    c.Field("playOnAwake", &AudioSource::playOnAwake);
    c.Field("mute", &AudioSource::mute);
    c.Method<&AudioSource::Play>("Play");
    c.Method<&AudioSource::Stop>("Stop");
}

AudioSystem* AudioSource::System() const { return scene().system<AudioSystem>(); }

// Muting gives zero gain rather than stopping, so voices keep advancing silently and unmuting
// picks up further along.
float AudioSource::Gain() const { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
    AudioSystem* s = System();
    if (!s || !clip) return;
    // The old voice holds its slot through its fade-out, so a restart briefly needs two; with none
    // free, voice_ becomes 0.
    if (voice_) s->mixer().Stop(voice_);
    voice_ = s->mixer().Play(clip.get(), Gain(), loop);
}

void AudioSource::Stop() {
    AudioSystem* s = System();
    if (!s) return;
    if (voice_) s->mixer().Stop(voice_);
    voice_ = 0;
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    AudioSystem* s = System();
    if (!s || !oneShot || !isActiveAndEnabled()) return;
    const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
    const int id = s->mixer().Play(oneShot, Gain() * scale, false);
    // The scale is kept so Refresh can follow later changes: at scale 0.4, raising volume from 0.5
    // to 1 moves the voice from 0.2 to 0.4.
    if (id) oneShots_.emplace_back(id, scale);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* s = System();
    return s && voice_ && const_cast<AudioSystem*>(s)->mixer().IsPlaying(voice_);
}

void AudioSource::OnEnable() {
    if (AudioSystem* s = System()) s->Add(this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    AudioSystem* s = System();
    if (!s) return;
    if (voice_) s->mixer().Stop(voice_);
    for (const auto& [id, scale] : oneShots_) s->mixer().Stop(id);
    voice_ = 0;
    oneShots_.clear();
    s->Remove(this);
}

void AudioSource::Refresh(AudioSystem& system) {
    AudioMixer& m = system.mixer();
    const float g = Gain();
    if (voice_) {
        if (m.IsPlaying(voice_)) m.SetVolume(voice_, g);
        else voice_ = 0;
    }
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](const std::pair<int, float>& v) {
                                       if (!m.IsPlaying(v.first)) return true;
                                       m.SetVolume(v.first, g * v.second);
                                       return false;
                                   }),
                    oneShots_.end());
}

}  // namespace ls
