/*
 * Turns a 64-bit seed into a repeatable sequence. The draws all go through NextU32, so changing
 * how many numbers a call takes shifts the values that follow it.
 */
#include "runtime/core/Random.h"

#include <random>

namespace ls {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random() {
    std::random_device device;
    Seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

Random::Random(uint64_t seed) { Seed(seed); }

// SplitMix advances its argument, so the two words come from different inputs. Its mixing is
// one-to-one, so they cannot both be zero, a state xorshift never leaves.
void Random::Seed(uint64_t seed) {
    state_[0] = SplitMix(seed);
    state_[1] = SplitMix(seed);
}

uint32_t Random::NextU32() {
    // xorshift128+: fast, and plenty for gameplay draws.
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the full int32 span does not fit in 32 signed bits.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift with rejection: unbiased for every span.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span: for span 10 it is 6, so low values 0 to 5 are redrawn.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    // Returns the bound itself, since the formula below may round past or short of it.
    if (t >= 1.0f) return maxInclusive;
    return minInclusive + (maxInclusive - minInclusive) * t;
}

}  // namespace ls
