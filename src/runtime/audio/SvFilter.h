#pragma once
#include "runtime/audio/AudioClip.h"

namespace ls {

// A state-variable filter (the trapezoidal, zero-delay-feedback form), used by the clip
// recipes. It stays stable while its cutoff sweeps, which the whistles, squelches and
// vowel-like growls depend on, and gives low, band and high pass from the same state.
class SvFilter {
public:
    SvFilter() = default;
    SvFilter(float cutoffHz, float q, float sampleRate = AudioClip::kSampleRate) {
        Set(cutoffHz, q, sampleRate);
    }

    // Cutoff is kept between 10 Hz and just under half the sample rate; q at 0.1 or more. The
    // rate is the clips' own unless a recipe works at a lower one.
    void Set(float cutoffHz, float q, float sampleRate = AudioClip::kSampleRate);
    void Reset();

    // Each call advances the filter by one sample and returns one of its outputs.
    float Low(float x) { Step(x); return low_; }
    float Band(float x) { Step(x); return band_; }
    float High(float x) { Step(x); return x - k_ * band_ - low_; }

private:
    void Step(float x) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        band_ = v1;
        low_ = v2;
    }

    float k_ = 1.0f;
    float a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
    float low_ = 0.0f, band_ = 0.0f;
};

}  // namespace ls
