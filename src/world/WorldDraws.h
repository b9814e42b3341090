#pragma once
#include <cstdint>
#include <functional>

#include "runtime/core/Random.h"

namespace ls {

// Where the world's random draws come from: the scene's shared generator, unless a test has put
// its own sequence in. The generators take every draw through here, in the order the design
// fixes, so a forced sequence reproduces a map exactly.
class WorldDraws {
public:
    std::function<int32_t(int32_t, int32_t)> integer;  // [min, max)
    std::function<float(float, float)> real;           // [min, max]

    int32_t Int(Random& shared, int32_t minInclusive, int32_t maxExclusive) const {
        return integer ? integer(minInclusive, maxExclusive) : shared.Range(minInclusive, maxExclusive);
    }
    float Real(Random& shared, float minInclusive, float maxInclusive) const {
        return real ? real(minInclusive, maxInclusive) : shared.Range(minInclusive, maxInclusive);
    }
};

}  // namespace ls
