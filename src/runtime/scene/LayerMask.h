#pragma once
#include <cstdint>

namespace ls {

inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerIgnoreRaycast = 2;

// A set of the 32 physics layers.
struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0u}; }
    static constexpr LayerMask Of(int layer) { return {1u << static_cast<uint32_t>(layer)}; }
    // Every layer but "Ignore Raycast": what a ray sees when no mask is given.
    static constexpr LayerMask DefaultRaycast() { return {~(1u << kLayerIgnoreRaycast)}; }

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr bool operator==(const LayerMask& o) const { return value == o.value; }
};

}  // namespace ls
