#pragma once
#include <cstdint>

namespace ls {

// The one shared generator of the game. Integer ranges exclude the upper bound, real ranges
// include both ends. Our own arithmetic (no std:: distributions), so a seed gives the same
// sequence on every compiler and library.
class Random {
public:
    Random();                       // seeded from the system's entropy
    explicit Random(uint64_t seed);
    void Seed(uint64_t seed);

    int32_t Range(int32_t minInclusive, int32_t maxExclusive);   // max <= min gives min
    float Range(float minInclusive, float maxInclusive);
    float Value();                  // [0, 1]
    uint32_t NextU32();

private:
    uint64_t state_[2];
};

}  // namespace ls
