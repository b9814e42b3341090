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

    // The whole state, so that a replay can start a match where the generator stood.
    struct State {
        uint64_t a = 0, b = 0;
    };
    State state() const { return {state_[0], state_[1]}; }
    void SetState(const State& s) {
        state_[0] = s.a;
        state_[1] = s.b;
    }

private:
    uint64_t state_[2];
};

}  // namespace ls
