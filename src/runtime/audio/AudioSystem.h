#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/AudioMixer.h"
#include "runtime/audio/ClipLibrary.h"
#include "runtime/audio/WavWriter.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class AudioSource;

// The game's sound: the synthesized clips (registered as named assets, so level data can name
// them), the mixer, and where the mix goes each frame: a WAV file (--audio-wav) and/or the audio
// device (the window build hands in a sink). Sound runs in real time, so it goes on in the pause
// menu; the sources decide what plays.
class AudioSystem final : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;

    void LatePhase(Scene& scene) override;

    AudioMixer& mixer() { return mixer_; }
    const ClipLibrary& clips() const { return *clips_; }
    // Writes the mix to a WAV file from now on; false with the reason in `why`.
    bool RecordTo(const std::string& path, std::string& why);
    // Where mixed samples go in the window build (interleaved stereo float, 44.1 kHz).
    using Sink = std::function<void(const float* samples, int frames)>;
    void SetSink(Sink sink) { sink_ = std::move(sink); }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    void Add(AudioSource* s);
    void Remove(AudioSource* s);

private:
    // From PlayerSettings (the store's "ls_Volume..." keys) to the mixer.
    void ApplyVolumes(Scene& scene);

    std::unique_ptr<ClipLibrary> clips_;
    AudioMixer mixer_;
    WavWriter wav_;
    Sink sink_;
    std::vector<float> buffer_;
    std::vector<AudioSource*> sources_;
    bool enabled_ = true;
};

}  // namespace ls
