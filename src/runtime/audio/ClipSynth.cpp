#include "runtime/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/audio/SvFilter.h"
#include "runtime/audio/SynthRandom.h"

namespace ls {
namespace {

using Buffer = std::vector<float>;

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Peak levels of the finished clips. Everything stays clear of the mixer's limiter on its own;
// beds and music sit lower because they play under everything else for the whole match.
constexpr float kPeakLoud = 0.9f;
constexpr float kPeakSignal = 0.8f;
constexpr float kPeakInterface = 0.6f;
constexpr float kPeakBed = 0.5f;
constexpr float kPeakMusic = 0.7f;

int Frames(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
float Time(int frame) { return static_cast<float>(frame) * (1.0f / kRate); }
int Size(const Buffer& b) { return static_cast<int>(b.size()); }

// The fractional part of a non-negative phase. A truncating conversion, because std::floor is a
// library call on the baseline x86-64 target and the phases below run into the millions.
float Frac(float x) {
    const float f = x - static_cast<float>(static_cast<int64_t>(x));
    return f < 0.0f ? f + 1.0f : f;
}

// sin(2 pi x) for x in cycles: a Taylor series on the quarter wave, good to a few parts per
// million and several times cheaper than std::sin, which the long beds and themes would feel.
float Sine(float cycles) {
    float x = Frac(cycles);                  // [0, 1)
    if (x >= 0.5f) x -= 1.0f;                // [-0.5, 0.5)
    if (x > 0.25f) {
        x = 0.5f - x;
    } else if (x < -0.25f) {
        x = -0.5f - x;
    }
    const float t = x * kTwoPi;  // [-pi/2, pi/2]
    const float t2 = t * t;
    return t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f +
                t2 * (-1.0f / 5040.0f + t2 * (1.0f / 362880.0f)))));
}

// Returns the phase (in cycles, [0, 1)) for this sample and moves it on by one sample at `hz`.
float Step(float& phase, float hz) {
    const float current = phase;
    phase += hz * (1.0f / kRate);
    if (phase >= 1.0f) phase = Frac(phase);
    return current;
}

// Band-limited sawtooth (polyBLEP), so that high notes do not alias into a hiss.
float Saw(float phase, float hz) {
    const float dt = hz / kRate;
    float v = 2.0f * phase - 1.0f;
    if (phase < dt) {
        const float t = phase / dt;
        v -= t + t - t * t - 1.0f;
    } else if (phase > 1.0f - dt) {
        const float t = (phase - 1.0f) / dt;
        v -= t * t + t + t + 1.0f;
    }
    return v;
}

// e^x for x <= 0, to about 1e-5 relative. The envelopes call it for every sample, and unlike
// std::exp it is inlined.
float Exp(float x) {
    if (x < -80.0f) return 0.0f;
    const float y = x * 1.44269504f;  // in powers of two
    int whole = static_cast<int>(y);
    if (static_cast<float>(whole) > y) --whole;
    const float f = y - static_cast<float>(whole);  // [0, 1)
    const float p = 1.0f + f * (0.69314718f + f * (0.24022651f + f * (0.05550411f +
                    f * (0.00961813f + f * (0.00133336f + f * 0.00015404f)))));
    const int32_t bits = (whole + 127) << 23;  // 2^whole, built directly
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// exp(-t / tau) one sample at a time: multiply by this once per sample.
float DecayPerSample(float tau) { return std::exp(-1.0f / (tau * kRate)); }

// A hump over x in [0, 1], 0 at both ends and 1 in the middle: the parabola 4x(1 - x), which
// as an envelope sounds no different from half a sine and costs two multiplies.
float Bump(float x) { return 4.0f * x * (1.0f - x); }

float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float OnePoleCoefficient(float hz) { return 1.0f - std::exp(-kTwoPi * hz / kRate); }

float Smoothstep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// ----- whole-buffer helpers -----

void Normalize(Buffer& b, float peak) {
    float m = 0.0f;
    for (float s : b) m = std::max(m, std::fabs(s));
    if (m <= 0.0f) return;
    const float g = peak / m;
    for (float& s : b) s *= g;
}

void ScaleToRms(Buffer& b, float rms) {
    double sum = 0.0;
    for (float s : b) sum += static_cast<double>(s) * s;
    if (b.empty() || sum <= 0.0) return;
    const float g = rms / static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
    for (float& s : b) s *= g;
}

// Raised-cosine ramps, so that a clip starts and ends on exact silence.
void FadeIn(Buffer& b, float seconds) {
    const int n = std::min(Frames(seconds), Size(b));
    for (int i = 0; i < n; ++i) b[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / n);
}

void FadeOut(Buffer& b, float seconds) {
    const int n = std::min(Frames(seconds), Size(b));
    const int size = Size(b);
    for (int i = 0; i < n; ++i) {
        b[size - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / n);
    }
}

// A rational stand-in for tanh, within 2% of it, rising smoothly to exactly 1 at x = 3 and
// flat beyond: plenty for shaping, and no library call per sample.
float SoftClip(float x) {
    if (x >= 3.0f) return 1.0f;
    if (x <= -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Soft saturation: rounds off the loudest peaks, which gives shots and engines their weight.
void Saturate(Buffer& b, float drive) {
    const float norm = 1.0f / SoftClip(drive);
    for (float& s : b) s = SoftClip(drive * s) * norm;
}

// Layers with nothing above a kilohertz or so are made at a quarter of the rate and stretched
// back with linear interpolation: a quarter of the filtering, which is most of what the long
// beds cost. The interpolation's images land near 11 kHz and up, where its own roll-off and
// the layers' low passes leave them some 40 dB down.
constexpr int kSlowFactor = 4;
constexpr float kSlowRate = kRate / kSlowFactor;
constexpr float kSlowMaxHz = 1200.0f;

int SlowFrames(int n) { return n / kSlowFactor + 2; }

Buffer Upsample(const Buffer& slow, int n) {
    Buffer b(n);
    constexpr float kStep = 1.0f / kSlowFactor;
    for (int k = 0; k * kSlowFactor < n; ++k) {
        const float from = slow[k];
        const float rise = slow[k + 1] - from;
        const int end = std::min(kSlowFactor, n - k * kSlowFactor);
        for (int j = 0; j < end; ++j) b[k * kSlowFactor + j] = from + rise * static_cast<float>(j) * kStep;
    }
    return b;
}

// White noise through a high pass (lowHz > 0) and a low pass (highHz > 0), at unit RMS so that
// the recipes can set levels directly.
Buffer FilteredNoise(SynthRandom& rng, int n, float lowHz, float highHz) {
    const bool slow = highHz > 0.0f && highHz <= kSlowMaxHz;
    const float rate = slow ? kSlowRate : kRate;
    const int frames = slow ? SlowFrames(n) : n;
    Buffer b(frames);
    SvFilter hp(std::max(lowHz, 10.0f), 0.707f, rate);
    SvFilter lp(highHz > 0.0f ? highHz : 20000.0f, 0.707f, rate);
    for (int i = 0; i < frames; ++i) {
        float s = rng.Bipolar();
        if (lowHz > 0.0f) s = hp.High(s);
        if (highHz > 0.0f) s = lp.Low(s);
        b[i] = s;
    }
    if (slow) b = Upsample(b, n);
    ScaleToRms(b, 1.0f);
    return b;
}

// Integrated ("brown") noise under `highHz` (at most kSlowMaxHz): the deep, slow rumble of
// traffic and explosions.
Buffer BrownNoise(SynthRandom& rng, int n, float highHz) {
    const int frames = SlowFrames(n);
    Buffer b(frames);
    SvFilter lp(highHz, 0.707f, kSlowRate);
    SvFilter dc(20.0f, 0.707f, kSlowRate);  // the integrator drifts; keep it off zero frequency
    float walk = 0.0f;
    for (int i = 0; i < frames; ++i) {
        walk = walk * 0.992f + rng.Bipolar() * 0.1f;
        b[i] = lp.Low(dc.High(walk));
    }
    b = Upsample(b, n);
    ScaleToRms(b, 1.0f);
    return b;
}

// A smooth random curve in [-1, 1] with a new turning point about `hz` times a second.
Buffer SlowNoise(SynthRandom& rng, int n, float hz) {
    Buffer b(n);
    const int span = std::max(1, Frames(1.0f / hz));
    const float perFrame = 1.0f / static_cast<float>(span);
    float from = rng.Bipolar();
    for (int start = 0; start < n; start += span) {
        const float to = rng.Bipolar();
        const int end = std::min(n, start + span);
        for (int i = start; i < end; ++i) {
            const float x = static_cast<float>(i - start) * perFrame;
            b[i] = from + (to - from) * x * x * (3.0f - 2.0f * x);
        }
        from = to;
    }
    return b;
}

// Adds `src` × gain at frame `start`, cut at the end of `dst`.
void AddAt(Buffer& dst, int start, const Buffer& src, float gain) {
    const int n = std::min(Size(src), Size(dst) - start);
    for (int i = 0; i < n; ++i) dst[start + i] += src[i] * gain;
}

// Adds `src` × gain at `start` into a loop, wrapping past its end to its start: a note that
// rings over the loop point carries on from the top, as it would if the loop played forever.
void AddWrapped(Buffer& loop, int start, const Buffer& src, float gain) {
    const int size = Size(loop);
    int at = start % size;
    // In straight runs up to the loop's end, so that each run vectorises.
    for (int done = 0; done < Size(src);) {
        const int run = std::min(Size(src) - done, size - at);
        float* dst = loop.data() + at;
        const float* from = src.data() + done;
        for (int i = 0; i < run; ++i) dst[i] += from[i] * gain;
        done += run;
        at = 0;
    }
}

// Distant reflections off the buildings: low-passed delayed copies of the dry sound.
void AddEchoes(Buffer& b, const std::vector<std::pair<float, float>>& echoes, float lowpassHz) {
    const Buffer dry = b;
    const float a = OnePoleCoefficient(lowpassHz);
    for (const auto& [delaySeconds, gain] : echoes) {
        const int d = Frames(delaySeconds);
        float y = 0.0f;
        for (int i = d; i < Size(b); ++i) {
            y += a * (dry[i - d] - y);
            b[i] += gain * y;
        }
    }
}

// `b` holds loopFrames of the loop plus a tail rendered past its end. The tail is blended over
// the start (equal power, as the content of a bed is uncorrelated), so that the last sample of
// the loop runs straight on into its first one.
Buffer CloseLoop(Buffer b, int loopFrames) {
    const int tail = Size(b) - loopFrames;
    for (int i = 0; i < tail; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) / tail;
        const float in = std::sin(0.5f * kPi * x);
        const float out = std::cos(0.5f * kPi * x);
        b[i] = b[i] * in + b[loopFrames + i] * out;
    }
    b.resize(loopFrames);
    return b;
}

// ----- weapons and explosions -----

// A shot: a noise crack, a noisy body, a falling sine thump and a late tail, saturated, with
// echoes off the street. The three noises are drawn in that order.
struct ShotShape {
    float seconds;
    float crackLow, bodyLow, bodyHigh, tailLow, tailHigh;  // noise bands, Hz
    float thumpFrom, thumpDrop, thumpDropTime, thumpTime;  // Hz, Hz, s, s
    float crack, crackTime, body, bodyTime, thump, tail, tailTime, tailRise;
    float drive;
    std::vector<std::pair<float, float>> echoes;  // delay s, gain
    float echoLowPass, fadeOut;
};

Buffer Shot(SynthRandom& rng, const ShotShape& k) {
    const int n = Frames(k.seconds);
    const Buffer crack = FilteredNoise(rng, n, k.crackLow, 0.0f);
    const Buffer body = FilteredNoise(rng, n, k.bodyLow, k.bodyHigh);
    const Buffer tail = FilteredNoise(rng, n, k.tailLow, k.tailHigh);
    Buffer out(n);
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float thump = Sine(Step(phase, k.thumpFrom + k.thumpDrop * Exp(-t / k.thumpDropTime))) *
                            Exp(-t / k.thumpTime);
        out[i] = k.crack * crack[i] * Exp(-t / k.crackTime) +
                 k.body * body[i] * Exp(-t / k.bodyTime) + k.thump * thump +
                 k.tail * tail[i] * Exp(-t / k.tailTime) * (1.0f - Exp(-t / k.tailRise));
    }
    Saturate(out, k.drive);
    AddEchoes(out, k.echoes, k.echoLowPass);
    FadeIn(out, 0.0003f);
    FadeOut(out, k.fadeOut);
    Normalize(out, kPeakLoud);
    return out;
}

Buffer Gunshot(SynthRandom& rng) {
    return Shot(rng, {0.75f, 2500.0f, 90.0f, 3200.0f, 60.0f, 900.0f, 55.0f, 130.0f, 0.012f, 0.045f,
                      0.9f, 0.0015f, 0.55f, 0.028f, 0.9f, 0.1f, 0.2f, 0.01f, 1.8f,
                      {{0.09f, 0.28f}, {0.17f, 0.16f}, {0.29f, 0.09f}}, 1400.0f, 0.08f});
}

// A heavier round: a sharper supersonic crack, a deeper thump and a tail that rolls off the
// street for more than a second.
Buffer SniperShot(SynthRandom& rng) {
    return Shot(rng, {1.8f, 3500.0f, 60.0f, 2200.0f, 40.0f, 600.0f, 38.0f, 120.0f, 0.025f, 0.11f,
                      1.0f, 0.001f, 0.6f, 0.05f, 1.1f, 0.16f, 0.5f, 0.02f, 2.2f,
                      {{0.22f, 0.32f}, {0.48f, 0.2f}, {0.85f, 0.12f}, {1.2f, 0.06f}}, 900.0f, 0.25f});
}

// ----- combat units: sniper and hazard squad -----

// A hazard squad's carbine fires a double tap: two dry, light cracks 90 ms apart, muffled a
// little less than a rifle and with a short tail, so a squad at work sounds unlike the snipers.
Buffer HazardShot(SynthRandom& rng) {
    const Buffer round = Shot(rng, {0.42f, 3000.0f, 110.0f, 3600.0f, 80.0f, 1100.0f, 70.0f, 160.0f, 0.01f, 0.035f,
                                    0.9f, 0.0012f, 0.5f, 0.022f, 0.7f, 0.08f, 0.12f, 0.008f, 1.6f,
                                    {{0.07f, 0.2f}, {0.14f, 0.1f}}, 1600.0f, 0.06f});
    Buffer out(static_cast<size_t>(Frames(0.55f)));
    AddAt(out, 0, round, 1.0f);
    AddAt(out, Frames(0.09f), round, 0.8f);
    FadeOut(out, 0.05f);
    Normalize(out, kPeakLoud);
    return out;
}

Buffer Explosion(SynthRandom& rng) {
    const int n = Frames(3.2f);
    const Buffer blast = FilteredNoise(rng, n, 40.0f, 0.0f);
    const Buffer rumble = BrownNoise(rng, n, 170.0f);
    const Buffer wobble = SlowNoise(rng, n, 6.0f);
    Buffer out(n);
    SvFilter blastFilter;
    SvFilter debrisFilter(2600.0f, 1.2f);
    float phase = 0.0f;
    float debris = 0.0f;  // envelope of the current piece of falling debris
    // Exponential envelopes, each stepped by one multiply a sample. In order: the blast's
    // brightness and level, the boom's pitch drop, attack and level, the rumble's attack and
    // level, and how often and how loud debris falls.
    const float taus[9] = {0.08f, 0.09f, 0.12f, 0.004f, 0.5f, 0.03f, 0.9f, 0.7f, 0.8f};
    float env[9], decay[9];
    for (int k = 0; k < 9; ++k) {
        env[k] = 1.0f;
        decay[k] = DecayPerSample(taus[k]);
    }
    for (int i = 0; i < n; ++i) {
        // The blast closes from a bright crack to a dull roar within a third of a second.
        if (i % 32 == 0) blastFilter.Set(400.0f + 6000.0f * env[0], 0.8f);
        const float b = blastFilter.Low(blast[i]) * env[1];
        const float boom = Sine(Step(phase, 28.0f + 60.0f * env[2])) * (1.0f - env[3]) * env[4];
        const float r = rumble[i] * (1.0f - env[5]) * env[6] * (0.75f + 0.25f * wobble[i]);
        if (rng.Unit() < 0.0025f * env[7]) debris = rng.Range(0.4f, 1.0f);
        debris *= 0.9985f;
        const float d = debrisFilter.Band(rng.Bipolar()) * debris * env[8];
        out[i] = 1.1f * b + 1.0f * boom + 0.9f * r + 0.5f * d;
        for (int k = 0; k < 9; ++k) env[k] *= decay[k];
    }
    Saturate(out, 1.5f);
    FadeIn(out, 0.0005f);
    FadeOut(out, 0.4f);
    Normalize(out, kPeakLoud);
    return out;
}

// ----- mines, charges and shells -----

// A nearer, drier blast than the big one: a hard crack, a short thump and gravel raining down,
// so that a chain of charges or a barrage does not repeat one sound.
Buffer MineBlast(SynthRandom& rng) {
    const int n = Frames(2.0f);
    const Buffer crack = FilteredNoise(rng, n, 150.0f, 0.0f);
    const Buffer rumble = BrownNoise(rng, n, 220.0f);
    Buffer out(n);
    SvFilter crackFilter;
    SvFilter gravelFilter(3800.0f, 1.5f);
    float phase = 0.0f, grit = 0.0f;
    // The crack's brightness and level, the thump's pitch drop and level, the rumble, the gravel.
    const float taus[6] = {0.04f, 0.05f, 0.07f, 0.25f, 0.45f, 0.5f};
    float env[6], decay[6];
    for (int k = 0; k < 6; ++k) {
        env[k] = 1.0f;
        decay[k] = DecayPerSample(taus[k]);
    }
    for (int i = 0; i < n; ++i) {
        if (i % 32 == 0) crackFilter.Set(600.0f + 9000.0f * env[0], 0.7f);
        const float c = crackFilter.Low(crack[i]) * env[1];
        const float thump = Sine(Step(phase, 40.0f + 90.0f * env[2])) * env[3];
        const float r = rumble[i] * env[4];
        if (rng.Unit() < 0.004f * env[5]) grit = rng.Range(0.3f, 1.0f);
        grit *= 0.997f;
        const float g = gravelFilter.Band(rng.Bipolar()) * grit * env[5];
        out[i] = 1.2f * c + 0.9f * thump + 0.7f * r + 0.45f * g;
        for (int k = 0; k < 6; ++k) env[k] *= decay[k];
    }
    Saturate(out, 2.0f);
    FadeIn(out, 0.0005f);
    FadeOut(out, 0.3f);
    Normalize(out, kPeakLoud);
    return out;
}

// A falling shell: a whistle sliding down from high to low as it nears, with air hiss, cut off
// just as it would land.
Buffer MineShellWhistle(SynthRandom& rng) {
    const float seconds = 1.1f;
    const int n = Frames(seconds);
    Buffer out(n);
    SvFilter air(2500.0f, 2.0f);
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float x = Time(i) / seconds;
        const float hz = 1500.0f - 900.0f * x * x;
        const float level = 0.25f + 0.75f * x;
        out[i] = level * (Sine(Step(phase, hz)) + 0.3f * air.Band(rng.Bipolar()));
    }
    FadeIn(out, 0.15f);
    FadeOut(out, 0.03f);
    Normalize(out, kPeakSignal);
    return out;
}

// ----- zombies -----

// A glottal-ish buzz: a sawtooth with jitter, chopped by a rough vocal-fry pulse.
float Growl(SynthRandom& rng, float& phase, float& fryPhase, float hz, float fryHz) {
    const float saw = Saw(Step(phase, hz * (1.0f + 0.04f * rng.Bipolar())), hz);
    const float fry = 0.55f + 0.45f * std::max(0.0f, Sine(Step(fryPhase, fryHz)));
    return saw * fry + 0.25f * rng.Bipolar();
}

// Wet crunch and growl: bone-like clicks, a squelch and a short snarl through vowel formants.
Buffer ZombieBite(SynthRandom& rng, float seconds, float pitchHz, int crunches, float vowelHz) {
    const int n = Frames(seconds);
    Buffer growl(n);
    Buffer crunch(n, 0.0f);
    Buffer squelch(n);
    float phase = 0.0f, fryPhase = 0.0f;
    SvFilter f1, f2;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float x = t / seconds;
        if (i % 64 == 0) {
            f1.Set(vowelHz * (1.0f - 0.3f * x), 4.0f);
            f2.Set(vowelHz * 1.9f * (1.0f - 0.2f * x), 5.0f);
        }
        const float src = Growl(rng, phase, fryPhase, pitchHz * (1.0f - 0.15f * x), 27.0f);
        const float env = Smoothstep(t / 0.04f) * (1.0f - x) * std::sqrt(1.0f - x);
        growl[i] = (f1.Band(src) + 0.6f * f2.Band(src)) * env;
    }
    for (int k = 0; k < crunches; ++k) {
        const int start = Frames(rng.Range(0.02f, 0.35f * seconds));
        const int len = Frames(rng.Range(0.004f, 0.014f));
        SvFilter bone(rng.Range(1600.0f, 3600.0f), 1.5f);
        const float amp = rng.Range(0.5f, 1.0f);
        for (int i = 0; i < len && start + i < n; ++i) {
            const float env = Exp(-static_cast<float>(i) / (0.3f * len));
            crunch[start + i] += bone.Band(rng.Bipolar()) * amp * env;
        }
    }
    SvFilter wet;
    float target = 500.0f, cutoff = 500.0f;
    const int bubble = Frames(0.02f);
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        if (i % bubble == 0) target = rng.Range(280.0f, 950.0f);
        cutoff += 0.002f * (target - cutoff);
        if (i % 32 == 0) wet.Set(cutoff, 3.0f);
        const float env = Smoothstep((t - 0.03f) / 0.05f) * Exp(-t / (0.35f * seconds));
        squelch[i] = wet.Band(rng.Bipolar()) * env;
    }
    ScaleToRms(growl, 1.0f);
    ScaleToRms(crunch, 1.0f);
    ScaleToRms(squelch, 1.0f);
    Buffer out(n);
    for (int i = 0; i < n; ++i) out[i] = 0.7f * growl[i] + 0.55f * crunch[i] + 0.45f * squelch[i];
    Saturate(out, 1.4f);
    FadeIn(out, 0.002f);
    FadeOut(out, 0.06f);
    Normalize(out, kPeakLoud);
    return out;
}

Buffer ZombieBiteA(SynthRandom& rng) { return ZombieBite(rng, 0.7f, 78.0f, 9, 560.0f); }
Buffer ZombieBiteB(SynthRandom& rng) { return ZombieBite(rng, 0.85f, 96.0f, 14, 640.0f); }

Buffer ZombieGroan(SynthRandom& rng) {
    const float seconds = 2.3f;
    const int n = Frames(seconds);
    const Buffer wander = SlowNoise(rng, n, 3.0f);
    Buffer out(n);
    float phase = 0.0f, fryPhase = 0.0f, vibrato = 0.0f;
    SvFilter f1, f2, f3;
    SvFilter tone(2400.0f, 0.707f);
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float x = t / seconds;
        // Rises into the groan, then sags as the breath runs out.
        const float pitch = (88.0f + 14.0f * Smoothstep(t / 0.4f) - 30.0f * Smoothstep(x)) *
                            (1.0f + 0.03f * wander[i] + 0.012f * Sine(Step(vibrato, 5.0f)));
        if (i % 64 == 0) {
            f1.Set(650.0f - 220.0f * x, 5.0f);  // "oh" closing to "uh"
            f2.Set(1050.0f - 300.0f * x, 6.0f);
            f3.Set(2400.0f, 8.0f);
        }
        const float src = Growl(rng, phase, fryPhase, pitch, 31.0f + 6.0f * wander[i]);
        const float voiced = f1.Band(src) + 0.7f * f2.Band(src) + 0.25f * f3.Band(src);
        const float env = Smoothstep(t / 0.3f) * (1.0f - Smoothstep((t - (seconds - 0.8f)) / 0.8f)) *
                          (0.85f + 0.15f * wander[(i * 3) % n]);
        out[i] = tone.Low(voiced) * env;
    }
    Normalize(out, 1.0f);
    Saturate(out, 2.0f);
    FadeOut(out, 0.05f);
    Normalize(out, kPeakLoud);
    return out;
}

// ----- machines -----

// Main rotor blades slapping eleven times a second, the tail rotor's buzz, the turbine's whine
// and the downwash. Every periodic part fits a whole number of cycles into the loop.
Buffer RotorLoop(SynthRandom& rng) {
    const int loop = Frames(2.0f);
    const int n = loop + Frames(0.25f);
    const Buffer wash = FilteredNoise(rng, n, 30.0f, 260.0f);
    const Buffer hiss = FilteredNoise(rng, n, 5000.0f, 0.0f);
    Buffer out(n);
    SvFilter slapFilter(380.0f, 0.9f);
    SvFilter tailFilter(1300.0f, 1.5f);
    float whine = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float blade = Frac(t * 11.0f);  // 22 slaps per loop
        const float slapEnv = (1.0f - Exp(-blade / 0.012f)) * Exp(-blade / 0.11f);
        const float thump = Sine(blade * 70.0f / 11.0f);
        const float slap = (slapFilter.Band(rng.Bipolar()) * 2.5f + 0.8f * thump) * slapEnv;
        const float tailPhase = Frac(t * 55.0f);
        const float tail = tailFilter.Band(rng.Bipolar()) * Exp(-tailPhase / 0.2f);
        const float turbine = Sine(Step(whine, 1850.0f)) + 0.4f * Sine(whine * 2.0f);
        out[i] = 1.0f * slap + 0.35f * wash[i] * (0.8f + 0.2f * Sine(blade + 0.25f)) +
                 0.25f * tail + 0.03f * turbine + 0.03f * hiss[i];
    }
    // Normalised after closing the loop: the blend at the seam can add a little to the peak.
    Buffer closed = CloseLoop(std::move(out), loop);
    Normalize(closed, kPeakSignal);
    return closed;
}

// A big diesel: forty firings a second with uneven strength, the crank's sub-bass, the gear
// whine and the clatter of the tracks.
Buffer EngineLoop(SynthRandom& rng) {
    const int loop = Frames(2.0f);
    const int n = loop + Frames(0.2f);
    const Buffer grit = FilteredNoise(rng, n, 50.0f, 700.0f);
    Buffer out(n);
    SvFilter body(210.0f, 1.3f);
    SvFilter mech(1600.0f, 2.0f);
    SvFilter track(2900.0f, 3.0f);
    float firingStrength = 1.0f;
    int lastFiring = -1;
    float crank = 0.0f, gear = 0.0f;
    float clank = 0.0f;
    int lastClank = -1;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const int firing = static_cast<int>(t * 40.0f);
        if (firing != lastFiring) {
            lastFiring = firing;
            firingStrength = rng.Range(0.7f, 1.0f);
        }
        const float p = t * 40.0f - static_cast<float>(firing);
        const float pulse = firingStrength * Exp(-p / 0.18f) * (0.65f + 0.35f * grit[i]);
        const float rumble = body.Low(pulse);
        const int link = static_cast<int>(t * 9.0f);
        if (link != lastClank) {
            lastClank = link;
            clank = rng.Range(0.5f, 1.0f);
        }
        clank *= 0.996f;
        const float tracks = track.Band(rng.Bipolar()) * clank;
        out[i] = 2.2f * rumble + 0.25f * Sine(Step(crank, 20.0f)) + 0.05f * mech.Band(pulse) +
                 0.02f * Sine(Step(gear, 460.0f)) + 0.08f * tracks;
    }
    ScaleToRms(out, 0.5f);
    Saturate(out, 1.5f);
    Buffer closed = CloseLoop(std::move(out), loop);
    Normalize(closed, kPeakSignal);
    return closed;
}

// ----- signals and interface -----

// A rising two-tone horn, a fifth apart, like a stadium siren.
Buffer StartSignal(SynthRandom& rng) {
    const float seconds = 1.3f;
    const int n = Frames(seconds);
    Buffer out(n);
    SvFilter tone(2600.0f, 0.9f);
    float a = 0.0f, b = 0.0f, vib = rng.Unit();
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float rise = Smoothstep(t / 0.85f);
        const float hz = (300.0f + 420.0f * rise) * (1.0f + 0.006f * Sine(Step(vib, 6.0f)));
        const float s = Saw(Step(a, hz), hz) + 0.7f * Saw(Step(b, hz * 1.5f), hz * 1.5f);
        out[i] = tone.Low(s);
    }
    Saturate(out, 1.3f);
    FadeIn(out, 0.03f);
    FadeOut(out, 0.25f);
    Normalize(out, kPeakSignal);
    return out;
}

Buffer Click(SynthRandom& rng) {
    const int n = Frames(0.05f);
    Buffer out(n);
    SvFilter tick(6000.0f, 0.707f);
    float p1 = 0.0f, p2 = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        out[i] = Sine(Step(p1, 1900.0f)) * Exp(-t / 0.006f) +
                 0.4f * Sine(Step(p2, 3700.0f)) * Exp(-t / 0.003f) +
                 0.3f * tick.High(rng.Bipolar()) * Exp(-t / 0.001f);
    }
    FadeIn(out, 0.0002f);
    FadeOut(out, 0.01f);
    Normalize(out, kPeakInterface);
    return out;
}

// The falling whistle of an incoming bomb: a pure tone sliding down and swelling as it nears.
Buffer Warning(SynthRandom& rng) {
    const float seconds = 1.6f;
    const int n = Frames(seconds);
    Buffer out(n);
    SvFilter air;
    float phase = 0.0f, vib = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float x = t / seconds;
        const float hz = (700.0f + 1800.0f * std::pow(1.0f - x, 1.6f)) *
                         (1.0f + 0.004f * Sine(Step(vib, 7.0f)));
        if (i % 32 == 0) air.Set(hz, 8.0f);
        const float p = Step(phase, hz);
        const float tone = Sine(p) + 0.15f * Sine(2.0f * p);
        const float swell = 0.25f + 0.75f * std::pow(x, 1.5f);
        out[i] = (tone + 0.8f * air.Band(rng.Bipolar())) * swell;
    }
    FadeIn(out, 0.06f);
    FadeOut(out, 0.04f);
    Normalize(out, kPeakSignal);
    return out;
}

// A radio chirp: squelch opening, two beeps (rising to open a call, falling to close it), and
// the hiss of the squelch releasing, all through a narrow radio band.
Buffer RadioChirp(SynthRandom& rng, bool rising) {
    const int n = Frames(0.45f);
    Buffer out(n, 0.0f);
    const float first = rising ? 1200.0f : 1650.0f;
    const float second = rising ? 1650.0f : 1200.0f;
    const float beepStart[2] = {0.07f, 0.16f};
    const float beepHz[2] = {first, second};
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        float s = 0.0f;
        // Squelch opening and releasing.
        s += 0.6f * rng.Bipolar() * Exp(-t / 0.02f) * Smoothstep(t / 0.003f);
        const float releaseAt = 0.29f;
        if (t > releaseAt) {
            s += 0.7f * rng.Bipolar() * Exp(-(t - releaseAt) / 0.035f) *
                 Smoothstep((t - releaseAt) / 0.004f);
        }
        for (int k = 0; k < 2; ++k) {
            const float u = (t - beepStart[k]) / 0.075f;
            if (u > 0.0f && u < 1.0f) {
                const float env = Smoothstep(u / 0.08f) * Smoothstep((1.0f - u) / 0.08f);
                const float p = Step(phase, beepHz[k]);
                s += 0.5f * env * (Sine(p) + 0.3f * Sine(3.0f * p));
            }
        }
        out[i] = s;
    }
    SvFilter hp(350.0f, 0.707f), lp(2800.0f, 0.707f);
    for (float& s : out) s = lp.Low(hp.High(s));
    Normalize(out, 1.0f);
    Saturate(out, 2.0f);
    FadeIn(out, 0.001f);
    FadeOut(out, 0.03f);
    Normalize(out, kPeakSignal);
    return out;
}

Buffer EvacBegin(SynthRandom& rng) { return RadioChirp(rng, true); }
Buffer EvacEnd(SynthRandom& rng) { return RadioChirp(rng, false); }

// ----- the evacuation helicopter -----

// The pilot calling in: the opening chirp, then a burst of muffled "speech" (noise through two
// formants that wander like vowels, chopped into syllables), then the squelch closing.
Buffer HeliInbound(SynthRandom& rng) {
    const Buffer open = RadioChirp(rng, true);
    const float speech = 0.9f;
    const int n = Size(open) + Frames(speech);
    Buffer out(n, 0.0f);
    for (int i = 0; i < Size(open); ++i) out[i] = open[i];
    SvFilter f1, f2;
    float syllable = 0.0f;
    const float rate = 6.5f;
    for (int i = Size(open); i < n; ++i) {
        const float t = Time(i - Size(open));
        const float a = Step(syllable, rate);
        if (i % 64 == 0) {
            f1.Set(500.0f + 350.0f * Sine(t * 1.7f + 0.2f), 6.0f);
            f2.Set(1500.0f + 600.0f * Sine(t * 2.3f), 8.0f);
        }
        const float buzz = rng.Bipolar();
        const float env = Bump(Frac(a)) * Smoothstep(t / 0.05f) * Smoothstep((speech - t) / 0.08f);
        out[i] = env * (f1.Band(buzz) + 0.6f * f2.Band(buzz));
    }
    SvFilter hp(350.0f, 0.707f), lp(2800.0f, 0.707f);
    for (int i = Size(open); i < n; ++i) out[i] = lp.Low(hp.High(out[i]));
    Saturate(out, 1.5f);
    FadeOut(out, 0.03f);
    Normalize(out, kPeakSignal);
    return out;
}

// A passenger aboard: a boot on the skid's step (a dull thump) and the cabin door's latch.
Buffer HeliBoard(SynthRandom& rng) {
    const int n = Frames(0.35f);
    Buffer out(n, 0.0f);
    SvFilter thud(140.0f, 1.2f), latch(3200.0f, 4.0f);
    float p = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        float s = thud.Low(rng.Bipolar()) * 3.0f * Exp(-t / 0.05f) + 0.5f * Sine(Step(p, 90.0f)) * Exp(-t / 0.06f);
        const float tl = t - 0.2f;
        if (tl > 0.0f) s += 0.8f * latch.Band(rng.Bipolar()) * Exp(-tl / 0.012f);
        out[i] = s;
    }
    FadeIn(out, 0.001f);
    FadeOut(out, 0.02f);
    Normalize(out, kPeakSignal);
    return out;
}

// The cockpit's alarm on a zombie at the skids: three fast, hard square-ish beeps.
Buffer HeliAlarm(SynthRandom&) {
    const float beep = 0.12f, gap = 0.07f;
    const int n = Frames(3.0f * (beep + gap));
    Buffer out(n, 0.0f);
    float p = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float u = std::fmod(t, beep + gap);
        if (u >= beep) continue;
        const float env = Smoothstep(u / 0.004f) * Smoothstep((beep - u) / 0.004f);
        const float ph = Step(p, 1400.0f);
        out[i] = env * (Sine(ph) + 0.33f * Sine(3.0f * ph) + 0.2f * Sine(5.0f * ph));
    }
    Normalize(out, kPeakSignal);
    return out;
}

// ----- pieces of the ambient beds -----

// A car passing by: swelling tyre noise whose brightness follows its nearness, and an engine
// note that drops as it goes by.
Buffer CarPass(SynthRandom& rng, float seconds) {
    const int n = Frames(seconds);
    Buffer b(n);
    SvFilter tyres, engine(400.0f, 0.707f);
    const float engineHz = rng.Range(65.0f, 110.0f);
    float hz = engineHz;
    float phase = 0.0f;
    const float perFrame = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * perFrame;
        const float bump = Bump(x);
        const float near = bump * bump;
        if (i % 32 == 0) {
            tyres.Set(350.0f + 1400.0f * near, 0.707f);
            hz = engineHz * (1.0f + 0.05f * std::tanh(4.0f * (0.5f - x)));  // Doppler
        }
        const float s = 0.7f * tyres.Low(rng.Bipolar()) + 0.3f * engine.Low(Saw(Step(phase, hz), hz));
        b[i] = s * near;
    }
    Normalize(b, 1.0f);
    return b;
}

// A distant car horn: two short honks, echoing down the street.
Buffer Horn(SynthRandom& rng) {
    Buffer b(Frames(0.9f), 0.0f);
    SvFilter lp(1500.0f, 0.707f);
    float p1 = 0.0f, p2 = 0.0f;
    const float hz = rng.Range(380.0f, 450.0f);
    for (int i = 0; i < Size(b); ++i) {
        const float t = Time(i);
        const bool on = (t > 0.0f && t < 0.16f) || (t > 0.24f && t < 0.52f);
        const float s = on ? Saw(Step(p1, hz), hz) + Saw(Step(p2, hz * 1.26f), hz * 1.26f) : 0.0f;
        b[i] = lp.Low(s);
    }
    // The honks start and stop hard, as a horn does; round them off by a few milliseconds.
    SvFilter soften(900.0f, 0.5f);
    for (float& s : b) s = soften.Low(s);
    AddEchoes(b, {{0.12f, 0.35f}, {0.25f, 0.18f}}, 800.0f);
    FadeOut(b, 0.05f);
    Normalize(b, 1.0f);
    return b;
}

// Someone talking far off: a voiced buzz through vowel formants that hop from syllable to
// syllable, muffled by the distance. Loud enough to tell it is voices, never words.
Buffer DistantVoice(SynthRandom& rng) {
    static constexpr float kVowels[][2] = {{730.0f, 1090.0f}, {270.0f, 2290.0f}, {300.0f, 870.0f},
                                           {530.0f, 1840.0f}, {570.0f, 840.0f},  {660.0f, 1720.0f}};
    const float seconds = rng.Range(1.2f, 2.6f);
    const int speaking = Frames(seconds);
    const int n = Frames(seconds + 0.2f);
    Buffer b(n, 0.0f);
    const float baseHz = rng.Range(100.0f, 220.0f);
    SvFilter f1, f2;
    float phase = 0.0f, intonation = rng.Unit(), hz = baseHz;
    int syllableEnd = 0;
    float u = 0.0f, du = 0.0f, syllableAmp = 0.0f;  // place within the syllable, 0..1
    float targetF1 = 500.0f, targetF2 = 1500.0f, curF1 = 500.0f, curF2 = 1500.0f;
    const float distance = OnePoleCoefficient(1500.0f);
    float muffled = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i >= syllableEnd && i < speaking) {
            const int length = Frames(rng.Range(0.12f, 0.26f));
            syllableEnd = i + length;
            u = 0.0f;
            du = 1.0f / static_cast<float>(length);
            syllableAmp = rng.Unit() < 0.15f ? 0.0f : rng.Range(0.5f, 1.0f);  // short pauses
            const int v = rng.Index(6);
            targetF1 = kVowels[v][0];
            targetF2 = kVowels[v][1];
        }
        // Pitch and formants move slowly; a control step every 32 samples is plenty.
        if (i % 32 == 0) {
            curF1 += 0.09f * (targetF1 - curF1);
            curF2 += 0.09f * (targetF2 - curF2);
            f1.Set(curF1, 6.0f);
            f2.Set(curF2, 8.0f);
            const float t = Time(i);
            hz = baseHz * (1.0f + 0.08f * Sine(intonation + 0.7f * t)) * (1.0f - 0.1f * t / seconds);
        }
        float env = 0.0f;
        if (i < speaking) {
            const float bump = Bump(std::min(u, 1.0f));
            env = syllableAmp * bump * std::sqrt(bump);
            u += du;
        }
        const float src = Saw(Step(phase, hz), hz) + 0.2f * rng.Bipolar();
        muffled += distance * ((f1.Band(src) + 0.6f * f2.Band(src)) * env - muffled);
        b[i] = muffled;
    }
    Normalize(b, 1.0f);
    return b;
}

// One cricket for the whole bed: bursts of three to five pulses of a high carrier.
void AddCricket(Buffer& out, SynthRandom& rng, float gain) {
    const float carrierHz = rng.Range(4000.0f, 5200.0f);
    const float pulseHz = rng.Range(25.0f, 40.0f);
    const int pulses = 3 + rng.Index(3);
    const float period = rng.Range(0.45f, 0.9f);
    const int pulseFrames = Frames(0.6f / pulseHz);  // each pulse sounds for 60% of its slot
    const float perFrame = 1.0f / static_cast<float>(pulseFrames);
    const int n = Size(out);
    float carrier = 0.0f;
    for (float chirp = rng.Range(0.0f, period); Frames(chirp) < n;
         chirp += period * rng.Range(0.95f, 1.05f)) {
        const float amp = gain * rng.Range(0.7f, 1.0f);
        for (int p = 0; p < pulses; ++p) {
            const int start = Frames(chirp + static_cast<float>(p) / pulseHz);
            const int end = std::min(n, start + pulseFrames);
            // The carrier's phase only moves while it sounds; between pulses nobody hears it.
            for (int i = start; i < end; ++i) {
                const float env = Bump(static_cast<float>(i - start) * perFrame);
                out[i] += amp * env * env * Sine(Step(carrier, carrierHz));
            }
        }
    }
}

// A bird call of one of three kinds: a run of falling chirps, a fast warble, or a two-note
// whistle; heard through a little distance.
Buffer BirdCall(SynthRandom& rng) {
    const int kind = rng.Index(3);
    Buffer b(Frames(kind == 2 ? 0.5f : 0.9f), 0.0f);
    float phase = 0.0f;
    if (kind == 0) {
        const int chirps = 3 + rng.Index(4);  // at most 0.9 s with the longest chirps and gaps
        const float topHz = rng.Range(4000.0f, 5500.0f);
        const float length = rng.Range(0.035f, 0.06f);
        const float gap = rng.Range(0.05f, 0.09f);
        for (int i = 0; i < Size(b); ++i) {
            const float t = Time(i);
            const float slot = t / (length + gap);
            const int k = static_cast<int>(slot);
            const float u = (t - static_cast<float>(k) * (length + gap)) / length;
            if (k >= chirps || u >= 1.0f) continue;
            const float hz = topHz * Exp(-0.43078f * u);  // falls to 0.65 of its top
            b[i] = Bump(u) * Sine(Step(phase, hz));
        }
    } else if (kind == 1) {
        const float seconds = rng.Range(0.4f, 0.9f);
        const float carrier = rng.Range(2500.0f, 3500.0f);
        const float rate = rng.Range(18.0f, 30.0f);
        const float depth = rng.Range(300.0f, 600.0f);
        float fm = 0.0f;
        for (int i = 0; i < Size(b); ++i) {
            const float t = Time(i);
            if (t >= seconds) break;
            const float env = Smoothstep(t / 0.05f) * Smoothstep((seconds - t) / 0.1f);
            const float hz = carrier + depth * Sine(Step(fm, rate));
            b[i] = env * (0.8f + 0.2f * Sine(t * rate * 0.5f)) * Sine(Step(phase, hz));
        }
    } else {
        const float firstHz = rng.Range(2000.0f, 2600.0f);
        const float length = rng.Range(0.12f, 0.2f);
        for (int i = 0; i < Size(b); ++i) {
            const float t = Time(i);
            const int note = t < length ? 0 : (t >= length + 0.08f && t < 2.0f * length + 0.08f ? 1 : -1);
            if (note < 0) continue;
            const float u = (t - (note == 0 ? 0.0f : length + 0.08f)) / length;
            const float hz = firstHz * (note == 0 ? 1.0f : 0.8f) * (1.0f + 0.04f * Smoothstep(u / 0.3f));
            b[i] = Bump(u) * Sine(Step(phase, hz));
        }
    }
    SvFilter distance(rng.Range(4000.0f, 9000.0f), 0.707f);
    for (float& s : b) s = distance.Low(s);
    Normalize(b, 1.0f);
    return b;
}

// Gusts of wind: low-passed noise that swells and fades, with a faint hollow whistle on top.
// `highHz` is at most kSlowMaxHz / 1.2, so all of it is made at the slow rate.
void AddWind(Buffer& out, SynthRandom& rng, float gain, float highHz) {
    const int n = Size(out);
    const int frames = SlowFrames(n);
    const Buffer gust = SlowNoise(rng, frames, 0.35f * kSlowFactor);
    Buffer wind(frames);
    SvFilter lp, whistle;
    for (int i = 0; i < frames; ++i) {
        const float g = 0.5f + 0.5f * gust[i];  // 0..1
        if (i % 16 == 0) {
            lp.Set(highHz * (0.6f + 0.6f * g), 0.707f, kSlowRate);
            whistle.Set(650.0f + 350.0f * g, 6.0f, kSlowRate);
        }
        const float w = rng.Bipolar();
        wind[i] = (lp.Low(w) + 0.15f * whistle.Band(w)) * (0.25f + 0.75f * g * g);
    }
    wind = Upsample(wind, n);
    ScaleToRms(wind, 1.0f);
    AddAt(out, 0, wind, gain);
}

// An owl far off in the trees: "hoo ... hoo-ooo".
Buffer Owl(SynthRandom& rng) {
    Buffer b(Frames(1.1f), 0.0f);
    const float hz = rng.Range(360.0f, 420.0f);
    float phase = 0.0f;
    SvFilter breath(hz, 4.0f);
    for (int i = 0; i < Size(b); ++i) {
        const float t = Time(i);
        float env = 0.0f;
        float glide = 1.0f;
        if (t < 0.25f) {
            env = Bump(t / 0.25f);
        } else if (t > 0.45f && t < 1.0f) {
            const float u = (t - 0.45f) / 0.55f;
            env = Bump(u);
            glide = 1.0f - 0.06f * u;
        }
        b[i] = env * (Sine(Step(phase, hz * glide)) + 0.3f * breath.Band(rng.Bipolar()));
    }
    Normalize(b, 1.0f);
    return b;
}

// A siren somewhere across town at night: a slow wail, heavily muffled.
Buffer FarSiren(SynthRandom& rng) {
    const float seconds = 4.0f;
    Buffer b(Frames(seconds));
    float phase = 0.0f, wail = rng.Unit();
    const float muffle = OnePoleCoefficient(1200.0f);
    float y = 0.0f;
    for (int i = 0; i < Size(b); ++i) {
        const float t = Time(i);
        const float hz = 800.0f + 250.0f * Sine(Step(wail, 0.4f));
        const float bump = Bump(t / seconds);
        const float env = bump * bump;
        y += muffle * (Saw(Step(phase, hz), hz) * env - y);
        b[i] = y;
    }
    Normalize(b, 1.0f);
    return b;
}

int RandomStart(SynthRandom& rng, int n, int length) {
    return static_cast<int>(rng.Unit() * static_cast<float>(std::max(1, n - length / 2)));
}

// Traffic hum of the whole city: brown noise under a couple of hundred hertz, breathing slowly,
// with a mid-band wash of tyres on it.
void AddCityHum(Buffer& out, SynthRandom& rng, float gain, float highHz) {
    const int n = Size(out);
    const Buffer hum = BrownNoise(rng, n, highHz);
    const Buffer wash = FilteredNoise(rng, n, 250.0f, 900.0f);
    const Buffer slow = SlowNoise(rng, n, 0.3f);
    for (int i = 0; i < n; ++i) {
        out[i] += gain * (hum[i] * (0.85f + 0.15f * slow[i]) + 0.25f * wash[i] * (0.8f + 0.2f * slow[i]));
    }
}

constexpr float kBedSeconds = 9.0f;
constexpr float kBedTailSeconds = 0.5f;

Buffer AmbientCityDay(SynthRandom& rng) {
    const int loop = Frames(kBedSeconds);
    Buffer out(loop + Frames(kBedTailSeconds), 0.0f);
    const int n = Size(out);
    AddCityHum(out, rng, 0.5f, 170.0f);
    for (int k = 0; k < 4; ++k) {
        const Buffer car = CarPass(rng, rng.Range(2.5f, 4.0f));
        AddAt(out, RandomStart(rng, n, Size(car)), car, rng.Range(0.25f, 0.5f));
    }
    const Buffer horn = Horn(rng);
    AddAt(out, Frames(rng.Range(1.0f, 8.5f)), horn, 0.15f);
    for (int k = 0; k < 6; ++k) {
        const Buffer voice = DistantVoice(rng);
        AddAt(out, RandomStart(rng, n, Size(voice)), voice, rng.Range(0.06f, 0.12f));
    }
    Buffer bed = CloseLoop(std::move(out), loop);
    Normalize(bed, kPeakBed);
    return bed;
}

Buffer AmbientCityNight(SynthRandom& rng) {
    const int loop = Frames(kBedSeconds);
    Buffer out(loop + Frames(kBedTailSeconds), 0.0f);
    const int n = Size(out);
    AddCityHum(out, rng, 0.3f, 120.0f);
    AddWind(out, rng, 0.22f, 450.0f);
    AddCricket(out, rng, 0.035f);
    AddCricket(out, rng, 0.025f);
    const Buffer car = CarPass(rng, 4.5f);
    AddAt(out, RandomStart(rng, n, Size(car)), car, 0.25f);
    const Buffer siren = FarSiren(rng);
    AddAt(out, RandomStart(rng, n, Size(siren)), siren, 0.05f);
    const Buffer voice = DistantVoice(rng);
    AddAt(out, RandomStart(rng, n, Size(voice)), voice, 0.05f);
    Buffer bed = CloseLoop(std::move(out), loop);
    Normalize(bed, kPeakBed);
    return bed;
}

Buffer AmbientNatureDay(SynthRandom& rng) {
    const int loop = Frames(kBedSeconds);
    Buffer out(loop + Frames(kBedTailSeconds), 0.0f);
    const int n = Size(out);
    AddWind(out, rng, 0.15f, 500.0f);
    const Buffer leaves = FilteredNoise(rng, n, 2500.0f, 7000.0f);
    const Buffer rustle = SlowNoise(rng, n, 1.5f);
    for (int i = 0; i < n; ++i) out[i] += 0.03f * leaves[i] * (0.5f + 0.5f * rustle[i]);
    for (int k = 0; k < 12; ++k) {
        const Buffer bird = BirdCall(rng);
        AddAt(out, RandomStart(rng, n, Size(bird)), bird, rng.Range(0.12f, 0.4f));
    }
    Buffer bed = CloseLoop(std::move(out), loop);
    Normalize(bed, kPeakBed);
    return bed;
}

Buffer AmbientNatureNight(SynthRandom& rng) {
    const int loop = Frames(kBedSeconds);
    Buffer out(loop + Frames(kBedTailSeconds), 0.0f);
    const int n = Size(out);
    AddWind(out, rng, 0.3f, 400.0f);
    for (int k = 0; k < 5; ++k) AddCricket(out, rng, rng.Range(0.05f, 0.12f));
    const Buffer owl = Owl(rng);
    AddAt(out, RandomStart(rng, n, Size(owl)), owl, 0.12f);
    Buffer bed = CloseLoop(std::move(out), loop);
    Normalize(bed, kPeakBed);
    return bed;
}

// ----- music -----

// Attack, hold and release of a note; the release is an S-curve down to exact silence, so the
// end of a note never clicks.
float NoteEnvelope(float t, float attack, float hold, float release) {
    if (t < attack) return Smoothstep(t / attack);
    if (t < hold) return 1.0f;
    return 1.0f - Smoothstep((t - hold) / release);
}


// Adds a sawtooth (its jump smoothed by polyBLEP, so that high partials do not alias) of `hz`,
// starting at `phase` cycles, into `out`. The phase of every sample is worked out from the start
// of its block rather than stepped from the one before, so the loop has no chain from sample to
// sample and the compiler can run it four samples at a time: pad chords are most of what the
// themes cost to make.
void AddSaw(Buffer& out, float hz, double phase) {
    const float inc = hz / kRate;
    const float inv = 1.0f / inc;
    constexpr int kBlock = 4096;  // keeps p0 + j * inc small, so it stays precise
    const int n = Size(out);
    for (int start = 0; start < n; start += kBlock) {
        const float p0 = static_cast<float>(phase - std::floor(phase));
        const int m = std::min(kBlock, n - start);
        float* dst = out.data() + start;
        for (int j = 0; j < m; ++j) {
            float p = p0 + static_cast<float>(j) * inc;
            p -= static_cast<float>(static_cast<int>(p));
            // polyBLEP: (1 - x)^2 is the correction just after the jump and (1 - y)^2 the one
            // just before it, both 0 elsewhere. min(t, 1) is spelled with fabs, because GCC
            // will not turn a comparison here into a vector select.
            const float t = p * inv;
            const float u = (1.0f - p) * inv;
            const float x = 0.5f * (t + 1.0f - std::fabs(t - 1.0f));
            const float y = 0.5f * (u + 1.0f - std::fabs(u - 1.0f));
            const float v = 2.0f * p - 1.0f + (1.0f - x) * (1.0f - x) - (1.0f - y) * (1.0f - y);
            dst[j] += v;
        }
        phase += static_cast<double>(m) * inc;
    }
}

// A pad chord: two detuned sawtooths a note, through one soft low pass that opens as the chord
// swells. `tremoloHz` > 0 pulses it, which the tense theme uses to keep nerves up.
Buffer PadChord(const float* midi, int count, float seconds, float attack, float release,
                float cutoff, float tremoloHz) {
    Buffer note(Frames(seconds + release), 0.0f);
    for (int k = 0; k < count; ++k) {
        const float hz = MidiHz(midi[k]);
        AddSaw(note, hz * 1.0035f, 0.37 * k);
        AddSaw(note, hz * 0.9965f, 0.61 * k + 0.5);
    }
    SvFilter lp;
    float trem = 0.0f;
    for (int i = 0; i < Size(note); ++i) {
        const float env = NoteEnvelope(Time(i), attack, seconds, release);
        if (i % 64 == 0) lp.Set(cutoff * (0.6f + 0.4f * env), 0.8f);
        const float pulse = tremoloHz > 0.0f ? 0.6f + 0.4f * Sine(Step(trem, tremoloHz)) : 1.0f;
        note[i] = lp.Low(note[i]) * env * pulse;
    }
    return note;
}

// The first bar before `bar` that has the same chord, or `bar` itself: a chord that comes back
// is rendered once and played again.
template <size_t N>
int FirstBarWithChord(const float (*chords)[N], int bar) {
    for (int j = 0; j < bar; ++j) {
        if (std::equal(chords[j], chords[j] + N, chords[bar])) return j;
    }
    return bar;
}

// A steady sine by rotation: two multiplies and adds a sample instead of a polynomial. Good for
// the fixed-pitch partials of a note; its level drifts by far less than a part in a thousand
// over a few seconds.
void Rotate(float& re, float& im, float c, float s) {
    const float r = re * c - im * s;
    im = re * s + im * c;
    re = r;
}

// Themes repeat their notes a lot: each distinct note is rendered once and then placed
// wherever it recurs, which costs a fraction of making it again.
template <typename Render>
const Buffer& Cached(std::map<float, Buffer>& cache, float key, Render render) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, render()).first;
    return it->second;
}

// A round bass: a sine with a touch of its second and third harmonics for definition on small
// speakers, plucked.
Buffer Bass(float midi, float seconds) {
    const float hz = MidiHz(midi);
    const float level[3] = {1.0f, 0.3f, 0.12f};
    float re[3], im[3], c[3], s[3];
    for (int k = 0; k < 3; ++k) {
        const float w = kTwoPi * hz * static_cast<float>(k + 1) / kRate;
        c[k] = std::cos(w);
        s[k] = std::sin(w);
        re[k] = 0.0f;
        im[k] = level[k];
    }
    Buffer note(Frames(seconds + 0.1f));
    float pluck = 1.0f;
    const float pluckDecay = DecayPerSample(0.35f);
    for (int i = 0; i < Size(note); ++i) {
        const float env = NoteEnvelope(Time(i), 0.006f, seconds, 0.1f) * (0.45f + 0.55f * pluck);
        pluck *= pluckDecay;
        note[i] = (re[0] + re[1] + re[2]) * env;
        for (int k = 0; k < 3; ++k) Rotate(re[k], im[k], c[k], s[k]);
    }
    return note;
}

// A soft bell for the melody: a sine and two quiet partials that die away faster.
Buffer Bell(float midi) {
    const float hz = MidiHz(midi);
    const float ratio[3] = {1.0f, 2.0f, 3.01f};
    const float level[3] = {1.0f, 0.25f, 0.08f};
    const float tau[3] = {0.35f, 0.1f, 0.06f};
    float re[3], im[3], c[3], s[3], decay[3];
    for (int k = 0; k < 3; ++k) {
        const float w = kTwoPi * hz * ratio[k] / kRate;
        c[k] = std::cos(w);
        s[k] = std::sin(w);
        re[k] = 0.0f;  // start at the zero crossing
        im[k] = level[k];
        decay[k] = DecayPerSample(tau[k]);
    }
    Buffer note(Frames(1.0f));
    for (int i = 0; i < Size(note); ++i) {
        float v = 0.0f;
        for (int k = 0; k < 3; ++k) {
            v += re[k];
            Rotate(re[k], im[k], c[k], s[k]);
            re[k] *= decay[k];
            im[k] *= decay[k];
        }
        note[i] = v * NoteEnvelope(Time(i), 0.004f, 0.8f, 0.2f);
    }
    return note;
}

// A plucked, filter-swept bass for the ostinato.
Buffer Pluck(float midi, float seconds) {
    const float hz = MidiHz(midi);
    Buffer note(Frames(seconds + 0.05f));
    SvFilter lp;
    float p = 0.0f;
    float sweep = 1.0f, level = 1.0f;
    const float sweepDecay = DecayPerSample(0.07f), levelDecay = DecayPerSample(0.2f);
    for (int i = 0; i < Size(note); ++i) {
        if (i % 32 == 0) lp.Set(250.0f + 1800.0f * sweep, 1.4f);
        const float env = NoteEnvelope(Time(i), 0.003f, seconds, 0.05f) * level;
        note[i] = lp.Low(Saw(Step(p, hz), hz)) * env;
        sweep *= sweepDecay;
        level *= levelDecay;
    }
    return note;
}

Buffer Kick() {
    Buffer note(Frames(0.35f));
    float p = 0.0f;
    float drop = 1.0f, level = 1.0f;
    const float dropDecay = DecayPerSample(0.03f), levelDecay = DecayPerSample(0.12f);
    for (int i = 0; i < Size(note); ++i) {
        const float env = NoteEnvelope(Time(i), 0.001f, 0.25f, 0.1f) * level;
        note[i] = Sine(Step(p, 45.0f + 75.0f * drop)) * env;
        drop *= dropDecay;
        level *= levelDecay;
    }
    return note;
}

// A hi-hat tick: a burst of very high noise.
Buffer Tick(SynthRandom& rng) {
    Buffer note(Frames(0.06f));
    SvFilter hp(7000.0f, 0.707f);
    float level = 1.0f;
    const float levelDecay = DecayPerSample(0.015f);
    for (int i = 0; i < Size(note); ++i) {
        note[i] = hp.High(rng.Bipolar()) * NoteEnvelope(Time(i), 0.0005f, 0.0f, 0.06f) * level;
        level *= levelDecay;
    }
    return note;
}

// A calm theme in A minor, 90 beats a minute, eight bars: slow pad chords, a bass on the first
// and third beats, and a quiet bell figure over the second half.
Buffer MusicMatch(SynthRandom& rng) {
    constexpr float kBeat = 60.0f / 90.0f;
    constexpr float kBar = 4.0f * kBeat;
    // Am7, Fmaj7, Cmaj7, G6, Am7, Fmaj7, Dm7, Esus4: the last bar leans back into the first.
    static constexpr float kChords[8][4] = {{57, 60, 64, 67}, {53, 57, 60, 64}, {55, 60, 64, 71},
                                            {55, 59, 62, 64}, {57, 60, 64, 67}, {53, 57, 60, 64},
                                            {50, 57, 60, 65}, {52, 57, 59, 64}};
    static constexpr float kRoots[8] = {45, 41, 48, 43, 45, 41, 38, 40};
    Buffer loop(Frames(8.0f * kBar), 0.0f);
    Buffer pads[8];
    std::map<float, Buffer> basses, bells;
    for (int bar = 0; bar < 8; ++bar) {
        const int barStart = Frames(static_cast<float>(bar) * kBar);
        const int same = FirstBarWithChord(kChords, bar);
        if (same == bar) pads[bar] = PadChord(kChords[bar], 4, kBar - 0.1f, 0.5f, 1.2f, 1100.0f, 0.0f);
        AddWrapped(loop, barStart, pads[same], 0.11f);
        const float root = kRoots[bar];
        const Buffer& bass = Cached(basses, root, [&] { return Bass(root, 1.5f * kBeat); });
        AddWrapped(loop, barStart, bass, 0.4f);
        AddWrapped(loop, barStart + Frames(2.0f * kBeat), bass, 0.3f);
        if (bar >= 4) {
            // Chord tones an octave up, on the beat, with now and then an off-beat grace note.
            for (int beat = 0; beat < 4; ++beat) {
                const float pitch = kChords[bar][(beat * 3 + bar) % 4] + 12.0f;
                AddWrapped(loop, barStart + Frames(static_cast<float>(beat) * kBeat),
                           Cached(bells, pitch, [&] { return Bell(pitch); }), 0.09f);
                if (rng.Unit() < 0.3f) {
                    const float grace = kChords[bar][rng.Index(4)] + 24.0f;
                    AddWrapped(loop, barStart + Frames((static_cast<float>(beat) + 0.5f) * kBeat),
                               Cached(bells, grace, [&] { return Bell(grace); }), 0.04f);
                }
            }
        }
    }
    Normalize(loop, kPeakMusic);
    return loop;
}

// A tense theme in D minor, 120 beats a minute, eight bars: a driving eighth-note ostinato,
// pulsing string chords that turn to A major (its C sharp pulls hard back to D), kick drum
// and a ticking hat.
Buffer MusicFinal(SynthRandom& rng) {
    constexpr float kBeat = 0.5f;
    constexpr float kBar = 4.0f * kBeat;
    static constexpr float kChords[8][3] = {{62, 65, 69}, {62, 65, 69}, {58, 62, 65}, {57, 61, 64},
                                            {62, 65, 69}, {62, 65, 70}, {55, 58, 62}, {57, 61, 64}};
    static constexpr float kRoots[8] = {38, 38, 34, 33, 38, 38, 31, 33};
    // Offsets from the bar's root for the eight eighths of a bar.
    static constexpr float kOstinato[8] = {0, 0, 12, 0, 3, 0, 10, 7};
    // A high, sour second over the A major bars.
    static constexpr float kSour[2] = {81.0f, 82.0f};
    Buffer loop(Frames(8.0f * kBar), 0.0f);
    Buffer pads[8];
    std::map<float, Buffer> plucks;
    const Buffer kick = Kick();
    const Buffer sour = PadChord(kSour, 2, kBar - 0.1f, 0.3f, 0.5f, 3000.0f, 0.0f);
    // A few different ticks, so the hat does not sound like a loop of one sample.
    const Buffer ticks[4] = {Tick(rng), Tick(rng), Tick(rng), Tick(rng)};
    for (int bar = 0; bar < 8; ++bar) {
        const float barStart = static_cast<float>(bar) * kBar;
        const int same = FirstBarWithChord(kChords, bar);
        if (same == bar) pads[bar] = PadChord(kChords[bar], 3, kBar - 0.05f, 0.08f, 0.4f, 1500.0f, 8.0f);
        AddWrapped(loop, Frames(barStart), pads[same], 0.09f);
        for (int e = 0; e < 8; ++e) {
            const int at = Frames(barStart + static_cast<float>(e) * 0.5f * kBeat);
            const float pitch = kRoots[bar] + 12.0f + kOstinato[e];
            AddWrapped(loop, at, Cached(plucks, pitch, [&] { return Pluck(pitch, 0.2f); }),
                       e % 2 == 0 ? 0.3f : 0.22f);
            AddWrapped(loop, at, ticks[rng.Index(4)], e % 2 == 1 ? 0.06f : 0.03f);
        }
        AddWrapped(loop, Frames(barStart), kick, 0.6f);
        AddWrapped(loop, Frames(barStart + 2.0f * kBeat), kick, 0.5f);
        AddWrapped(loop, Frames(barStart + 3.5f * kBeat), kick, 0.35f);
        if (bar == 3 || bar == 7) AddWrapped(loop, Frames(barStart), sour, 0.03f);
    }
    Normalize(loop, kPeakMusic);
    return loop;
}

// ----- soldiers and the armoured vehicle -----

// A second rifle, a little lighter and drier than "gunshot", so that a squad does not fire one
// sample over and over.
Buffer SoldierShot(SynthRandom& rng) {
    return Shot(rng, {0.6f, 2900.0f, 110.0f, 3600.0f, 70.0f, 1000.0f, 62.0f, 110.0f, 0.01f, 0.04f,
                      0.95f, 0.0012f, 0.5f, 0.024f, 0.8f, 0.08f, 0.16f, 0.01f, 1.9f,
                      {{0.08f, 0.24f}, {0.15f, 0.13f}, {0.26f, 0.07f}}, 1600.0f, 0.07f});
}

// A heavy body under the wheels: a low thud of the hull dipping, wet crunches and a squelch.
Buffer VehicleRunOver(SynthRandom& rng) {
    const int n = Frames(0.55f);
    const Buffer crunch = FilteredNoise(rng, n, 1200.0f, 5000.0f);
    const Buffer squelch = FilteredNoise(rng, n, 200.0f, 900.0f);
    Buffer out(n);
    float phase = 0.0f;
    const float bursts[3] = {0.0f, rng.Range(0.05f, 0.09f), rng.Range(0.12f, 0.2f)};
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        const float thud = Sine(Step(phase, 38.0f + 50.0f * Exp(-t / 0.03f))) * Exp(-t / 0.14f);
        float c = 0.0f;
        for (float b : bursts)
            if (t >= b) c += Exp(-(t - b) / 0.018f);
        const float wet = squelch[i] * Bump(std::min(1.0f, t / 0.4f)) * Exp(-t / 0.25f);
        out[i] = 1.2f * thud + 0.5f * crunch[i] * c + 0.35f * wet;
    }
    Saturate(out, 1.4f);
    FadeIn(out, 0.0005f);
    FadeOut(out, 0.08f);
    Normalize(out, kPeakLoud);
    return out;
}

// An armoured door: the latch clicking at `latchAt`, then the slab of steel and the ring of the
// hull at `slamAt` seconds.
Buffer VehicleDoor(SynthRandom& rng, float latchAt, float slamAt) {
    const int n = Frames(0.6f);
    const Buffer hiss = FilteredNoise(rng, n, 900.0f, 4000.0f);
    const Buffer body = FilteredNoise(rng, n, 80.0f, 700.0f);
    Buffer out(n);
    float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = Time(i);
        float v = 0.0f;
        if (t >= latchAt) {
            const float u = t - latchAt;
            v += 0.5f * hiss[i] * Exp(-u / 0.006f);
        }
        if (t >= slamAt) {
            const float u = t - slamAt;
            const float ring = 0.5f * Sine(Step(p1, 410.0f)) * Exp(-u / 0.09f) + 0.3f * Sine(Step(p2, 1130.0f)) * Exp(-u / 0.05f);
            v += 1.0f * body[i] * Exp(-u / 0.03f) + ring + 0.8f * Sine(Step(p3, 70.0f)) * Exp(-u / 0.06f);
        }
        out[i] = v;
    }
    Saturate(out, 1.2f);
    FadeIn(out, 0.0005f);
    FadeOut(out, 0.1f);
    Normalize(out, kPeakSignal);
    return out;
}

Buffer VehicleGetIn(SynthRandom& rng) { return VehicleDoor(rng, 0.02f, 0.16f); }
Buffer VehicleGetOut(SynthRandom& rng) { return VehicleDoor(rng, 0.0f, 0.32f); }

// ----- the table -----

using Recipe = Buffer (*)(SynthRandom&);

// Name, recipe, and whether the clip is made to loop.
const std::tuple<const char*, Recipe, bool> kRecipes[] = {
    {"gunshot", Gunshot, false},
    {"soldier_shot", SoldierShot, false},
    {"vehicle_run_over", VehicleRunOver, false},
    {"vehicle_get_in", VehicleGetIn, false},
    {"vehicle_get_out", VehicleGetOut, false},
    {"sniper_shot", SniperShot, false},
    {"hazard_shot", HazardShot, false},
    {"explosion", Explosion, false},
    {"mine_blast", MineBlast, false},
    {"mine_shell_whistle", MineShellWhistle, false},
    {"zombie_bite", ZombieBiteA, false},
    {"zombie_bite_2", ZombieBiteB, false},
    {"zombie_groan", ZombieGroan, false},
    {"rotor_loop", RotorLoop, true},
    {"engine_loop", EngineLoop, true},
    {"start_signal", StartSignal, false},
    {"click", Click, false},
    {"warning", Warning, false},
    {"evac_begin", EvacBegin, false},
    {"evac_end", EvacEnd, false},
    {"heli_inbound", HeliInbound, false},
    {"heli_board", HeliBoard, false},
    {"heli_alarm", HeliAlarm, false},
    {"ambient_city_day", AmbientCityDay, true},
    {"ambient_city_night", AmbientCityNight, true},
    {"ambient_nature_day", AmbientNatureDay, true},
    {"ambient_nature_night", AmbientNatureNight, true},
    {"music_match", MusicMatch, true},
    {"music_final", MusicFinal, true},
};

// FNV-1a of the name: each clip's own seed.
uint32_t SeedFor(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

const std::vector<std::string>& ClipSynth::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& recipe : kRecipes) list.emplace_back(std::get<0>(recipe));
        return list;
    }();
    return names;
}

std::optional<AudioClip> ClipSynth::Make(std::string_view name) {
    for (const auto& [recipeName, recipe, loopable] : kRecipes) {
        if (name != recipeName) continue;
        SynthRandom rng(SeedFor(name));
        return AudioClip(std::string(name), recipe(rng), loopable);
    }
    return std::nullopt;
}

}  // namespace ls
