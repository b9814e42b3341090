#include "runtime/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ls {
namespace {

// Voice ids carry the slot in their low bits and the slot's generation above them, so a lookup
// is an index and a stale id fails the generation check.
constexpr int kSlotBits = 12;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
constexpr uint32_t kMaxGeneration = (1u << (31 - kSlotBits)) - 1u;

// Mixing works on chunks of this many frames, so the mono sum is one fixed buffer whatever
// block the caller asks for.
constexpr int kChunkFrames = 1024;

// The limiter lets go over about 100 ms: quick enough to recover between volleys, slow enough
// not to pump on every shot. Its state is the gain reduction (1 - gain), which shrinks by this
// factor a sample: kept that way round, the last hundredth of a decibel does not stall in float
// rounding just short of 1.
const float kLimiterKeep = static_cast<float>(std::exp(-1.0 / (0.1 * AudioClip::kSampleRate)));

float ClampVolume(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also catches NaN
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

AudioMixer::AudioMixer(int maxVoices) {
    const int count = std::clamp(maxVoices, 1, kMaxVoiceLimit);
    voices_.resize(count);
    active_.reserve(count);
    free_.reserve(count);
    for (int slot = count - 1; slot >= 0; --slot) free_.push_back(slot);
    sum_.resize(static_cast<size_t>(kChunkFrames) * kGroups);
}

AudioMixer::Group AudioMixer::GroupOf(const AudioClip& clip) {
    return clip.name().rfind("music_", 0) == 0 ? Group::music : Group::effects;
}

void AudioMixer::SetGroupVolume(Group group, float volume) {
    GroupGain& g = groups_[static_cast<int>(group)];
    const float target = ClampVolume(volume);
    if (target == g.target) return;
    g.target = target;
    g.rampLeft = kVolumeRampFrames;
    g.step = (target - g.gain) / static_cast<float>(kVolumeRampFrames);
}

int AudioMixer::Play(const AudioClip* clip, float volume, bool loop) {
    if (clip == nullptr || clip->empty() || free_.empty()) return kNoVoice;
    const int slot = free_.back();
    free_.pop_back();
    active_.push_back(slot);
    Voice& v = voices_[slot];
    v.samples = clip->samples().data();
    v.length = clip->frameCount();
    v.position = 0;
    v.loop = loop;
    v.stopping = false;
    v.gain = 0.0f;
    v.generation = v.generation >= kMaxGeneration ? 1u : v.generation + 1u;
    v.group = static_cast<int>(GroupOf(*clip));
    StartRamp(v, ClampVolume(volume), kFadeInFrames);
    return static_cast<int>((v.generation << kSlotBits) | static_cast<uint32_t>(slot));
}

AudioMixer::Voice* AudioMixer::Find(int voiceId) {
    return const_cast<Voice*>(static_cast<const AudioMixer*>(this)->Find(voiceId));
}

const AudioMixer::Voice* AudioMixer::Find(int voiceId) const {
    if (voiceId <= 0) return nullptr;
    const uint32_t id = static_cast<uint32_t>(voiceId);
    const uint32_t slot = id & kSlotMask;
    if (slot >= voices_.size()) return nullptr;
    const Voice& v = voices_[slot];
    if (v.samples == nullptr || v.stopping || v.generation != (id >> kSlotBits)) return nullptr;
    return &v;
}

void AudioMixer::Stop(int voiceId) {
    if (Voice* v = Find(voiceId)) {
        v->stopping = true;
        StartRamp(*v, 0.0f, kFadeOutFrames);
    }
}

void AudioMixer::StopAll() {
    for (int slot : active_) {
        Voice& v = voices_[slot];
        if (!v.stopping) {
            v.stopping = true;
            StartRamp(v, 0.0f, kFadeOutFrames);
        }
    }
}

void AudioMixer::SetVolume(int voiceId, float volume) {
    Voice* v = Find(voiceId);
    const float target = ClampVolume(volume);
    // Callers set the same volume every frame; restarting the ramp each time would stretch a
    // fade-in that is still under way.
    if (v == nullptr || v->target == target) return;
    StartRamp(*v, target, kVolumeRampFrames);
}

bool AudioMixer::IsPlaying(int voiceId) const { return Find(voiceId) != nullptr; }

void AudioMixer::SetMasterVolume(float volume) {
    const float target = ClampVolume(volume);
    if (target == masterTarget_) return;
    masterTarget_ = target;
    masterRampLeft_ = kVolumeRampFrames;
    masterStep_ = (target - masterGain_) / static_cast<float>(kVolumeRampFrames);
}

void AudioMixer::SettleVolumes() {
    masterGain_ = masterTarget_;
    masterRampLeft_ = 0;
    for (GroupGain& g : groups_) {
        g.gain = g.target;
        g.rampLeft = 0;
    }
}

int AudioMixer::FramesFor(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    const double exact = seconds * kSampleRate + frameCarry_;
    if (exact >= static_cast<double>(std::numeric_limits<int>::max())) {
        frameCarry_ = 0.0;
        return std::numeric_limits<int>::max();
    }
    // The small allowance keeps 1/60 s, which is 734.99999... in binary, at 735 frames.
    const double whole = std::floor(exact + 1e-6);
    frameCarry_ = exact - whole;
    return static_cast<int>(whole);
}

void AudioMixer::StartRamp(Voice& v, float target, int frames) {
    v.target = target;
    v.rampLeft = frames;
    v.step = (target - v.gain) / static_cast<float>(frames);
}

void AudioMixer::Mix(float* interleavedStereo, int frames) {
    if (interleavedStereo == nullptr || frames <= 0) return;
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kChunkFrames);
        MixChunk(interleavedStereo + 2 * static_cast<std::ptrdiff_t>(done), n);
        done += n;
    }
}

void AudioMixer::MixChunk(float* out, int frames) {
    float* sum = sum_.data();
    std::fill(sum, sum + static_cast<size_t>(kChunkFrames) * kGroups, 0.0f);
    for (size_t k = 0; k < active_.size();) {
        const int slot = active_[k];
        Voice& v = voices_[slot];
        if (MixVoice(v, sum + static_cast<size_t>(v.group) * kChunkFrames, frames)) {
            ++k;
            continue;
        }
        v.samples = nullptr;
        free_.push_back(slot);
        active_[k] = active_.back();  // the moved voice is mixed next, in this same pass
        active_.pop_back();
    }

    for (int i = 0; i < frames; ++i) {
        float x = 0.0f;
        for (int gi = 0; gi < kGroups; ++gi) {
            GroupGain& g = groups_[gi];
            x += sum[static_cast<size_t>(gi) * kChunkFrames + static_cast<size_t>(i)] * g.gain;
            if (g.rampLeft > 0) {
                g.gain += g.step;
                if (--g.rampLeft == 0) g.gain = g.target;
            }
        }
        x *= masterGain_;
        if (masterRampLeft_ > 0) {
            masterGain_ += masterStep_;
            if (--masterRampLeft_ == 0) masterGain_ = masterTarget_;
        }
        // Peak limiter: instant attack, so no sample ever passes the ceiling, and a smooth
        // release. Below the ceiling the gain sits at exactly 1 and the sum passes untouched.
        const float peak = std::fabs(x);
        float reduction = limiterReduction_ * kLimiterKeep;
        if (reduction < 1e-6f) reduction = 0.0f;
        float gain = 1.0f - reduction;
        if (peak * gain > kLimiterCeiling) {
            gain = kLimiterCeiling / peak;
            reduction = 1.0f - gain;
        }
        limiterReduction_ = reduction;
        const float y = x * gain;
        out[2 * i] = y;
        out[2 * i + 1] = y;
    }
}

bool AudioMixer::MixVoice(Voice& v, float* sum, int frames) {
    for (int done = 0; done < frames;) {
        if (v.position >= v.length) {
            if (!v.loop) return false;
            v.position = 0;
        }
        int run = std::min(frames - done, v.length - v.position);
        const float* src = v.samples + v.position;
        float* dst = sum + done;
        if (v.rampLeft > 0) {
            run = std::min(run, v.rampLeft);
            float g = v.gain;
            const float step = v.step;
            for (int i = 0; i < run; ++i) {
                dst[i] += src[i] * g;
                g += step;
            }
            v.gain = g;
            v.rampLeft -= run;
            if (v.rampLeft == 0) {
                v.gain = v.target;
                if (v.stopping) return false;
            }
        } else if (v.gain != 0.0f) {
            const float g = v.gain;
            for (int i = 0; i < run; ++i) dst[i] += src[i] * g;
        }
        v.position += run;
        done += run;
    }
    // A one-shot that has played its last sample is done now, not at the next mix.
    return v.loop || v.position < v.length;
}

}  // namespace ls
