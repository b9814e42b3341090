#include "runtime/audio/SynthRandom.h"

namespace ls {

SynthRandom::SynthRandom(uint32_t seed) {
    // Scramble the seed so that neighbouring seeds do not start with similar streams.
    uint32_t z = seed + 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    state_ = z != 0 ? z : 0x6D2B79F5u;  // xorshift must never hold zero
}

int SynthRandom::Index(int count) {
    if (count <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(NextU32()) * static_cast<uint64_t>(count)) >> 32);
}

}  // namespace ls
