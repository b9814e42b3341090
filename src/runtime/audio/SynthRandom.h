#pragma once
#include <cstdint>

namespace ls {

// The synthesizer's own generator, separate from the game's shared one: every clip draws from
// its own fixed seed, so the sounds come out bit-identical on every run, compiler and library,
// whatever order they are made in and whatever the gameplay seed is.
class SynthRandom {
public:
    explicit SynthRandom(uint32_t seed);

    // Inline: the noise recipes draw one or two numbers for every sample they make.
    uint32_t NextU32() {
        // xorshift32: a few cycles per draw, and noise does not need more.
        uint32_t x = state_;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state_ = x;
        return x;
    }
    // The top 24 bits fit a float's mantissa exactly, so the result never rounds up to 1.
    float Unit() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Bipolar() { return Unit() * 2.0f - 1.0f; }                                   // [-1, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }                 // [lo, hi)
    int Index(int count);  // [0, count); 0 when count <= 0

private:
    uint32_t state_;
};

}  // namespace ls
