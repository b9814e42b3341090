#pragma once
#include <cstdint>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace ls {

// The software mixer. The frame loop asks it for exactly the samples of each frame's time; the
// headless run can write them to a WAV file and the window build queues them to the audio
// device, both from the main thread, so nothing here locks.
//
// Voices play mono clips at a volume, once or looped, onto both channels. Nothing starts or
// stops with a jump: a voice fades in over about 2 ms, fades out over about 5 ms when stopped,
// and follows volume changes (its own and the master volume) with a ramp over one 60 fps frame.
// The sum passes a peak limiter, so hundreds of overlapping shots squash rather than wrap.
// All memory is taken at construction; Play, Stop and Mix never allocate.
class AudioMixer {
public:
    static constexpr int kSampleRate = AudioClip::kSampleRate;
    static constexpr int kNoVoice = 0;  // never a valid id
    static constexpr int kFadeInFrames = 88;        // 2 ms
    static constexpr int kFadeOutFrames = 220;      // 5 ms
    static constexpr int kVolumeRampFrames = 735;   // one frame at 60 fps
    static constexpr float kLimiterCeiling = 0.95f;

    static constexpr int kMaxVoiceLimit = 4096;

    // maxVoices is kept within [1, kMaxVoiceLimit].
    explicit AudioMixer(int maxVoices = 512);

    // Starts the clip and returns its voice id, or kNoVoice when the clip is null or empty or
    // every voice is busy (a dropped sound is better than cutting one off mid-way). The clip
    // must outlive the voice. Volume is clamped to [0, 1].
    int Play(const AudioClip* clip, float volume, bool loop);
    // Fades the voice out and frees it. Ids of finished or stopped voices are ignored; an id
    // comes round again only after its slot has served half a million more voices, so a stale
    // id cannot touch someone else's sound.
    void Stop(int voiceId);
    void StopAll();
    void SetVolume(int voiceId, float volume);
    // True from Play until the voice finishes or is stopped (its fade-out tail does not count).
    bool IsPlaying(int voiceId) const;

    void SetMasterVolume(float volume);
    float masterVolume() const { return masterTarget_; }

    // Music (clips named "music_...") and every other sound are mixed apart, each under its own
    // volume, so the player can turn one down without the other. Changes ramp like the master.
    enum class Group : int { effects = 0, music = 1 };
    static constexpr int kGroups = 2;
    static Group GroupOf(const AudioClip& clip);
    void SetGroupVolume(Group group, float volume);
    float groupVolume(Group group) const { return groups_[static_cast<int>(group)].target; }
    // The master and group volumes reach their targets now, without a ramp (before anything
    // plays: a start at a low volume must not begin with a frame at full volume).
    void SettleVolumes();

    // Writes `frames` frames of interleaved stereo (2 × frames floats, overwriting what was
    // there) and moves every voice on by as much; one-shots that reach their end are freed.
    void Mix(float* interleavedStereo, int frames);

    // How many frames of audio `seconds` of frame time is. Fractions of a frame are carried to
    // the next call, so the audio never drifts from the game clock however odd the frame time
    // is; a negative or non-finite time counts as none.
    int FramesFor(double seconds);

    int activeVoices() const { return static_cast<int>(active_.size()); }  // including fade-outs
    int maxVoices() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        const float* samples = nullptr;
        int length = 0;
        int position = 0;
        bool loop = false;
        bool stopping = false;
        float gain = 0.0f;    // gain applied to the current sample
        float target = 0.0f;  // where the ramp is heading
        float step = 0.0f;    // gain change per sample while rampLeft > 0
        int rampLeft = 0;
        uint32_t generation = 0;
        int group = 0;
    };
    struct GroupGain {
        float gain = 1.0f;
        float target = 1.0f;
        float step = 0.0f;
        int rampLeft = 0;
    };

    Voice* Find(int voiceId);
    const Voice* Find(int voiceId) const;
    static void StartRamp(Voice& v, float target, int frames);
    // Adds the voice into the mono sum; false once it has finished and must be freed.
    static bool MixVoice(Voice& v, float* sum, int frames);
    void MixChunk(float* interleavedStereo, int frames);

    std::vector<Voice> voices_;
    std::vector<int> active_;  // slots in use, in mixing order
    std::vector<int> free_;    // slots to hand out, last first
    std::vector<float> sum_;   // mono sum of one chunk, group after group
    GroupGain groups_[kGroups];
    float masterGain_ = 1.0f;
    float masterTarget_ = 1.0f;
    float masterStep_ = 0.0f;
    int masterRampLeft_ = 0;
    float limiterReduction_ = 0.0f;  // 1 - the limiter's gain
    double frameCarry_ = 0.0;
};

}  // namespace ls
