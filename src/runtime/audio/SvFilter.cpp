/*
 * Derives the step coefficients from cutoff and q; retuning leaves the integrator state alone, so
 * sweeps continue smoothly until Reset clears it.
 */
#include "runtime/audio/SvFilter.h"

#include <algorithm>
#include <cmath>

namespace ls {

void SvFilter::Set(float cutoffHz, float q, float sampleRate) {
    constexpr float kPi = 3.14159265358979f;
    const float nyquist = 0.5f * sampleRate;
    // Stopping short of Nyquist keeps the tangent's argument below pi/2, where it would blow up.
    const float fc = std::clamp(cutoffHz, 10.0f, nyquist * 0.95f);
    const float g = std::tan(kPi * fc / sampleRate);
    k_ = 1.0f / std::max(q, 0.1f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void SvFilter::Reset() {
    ic1_ = ic2_ = 0.0f;
    low_ = band_ = 0.0f;
}

}  // namespace ls
