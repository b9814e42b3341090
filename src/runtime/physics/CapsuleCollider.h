#pragma once
#include <cstdint>

#include "runtime/physics/Collider.h"

namespace ls {

// A capsule along a local axis (`direction` 0 = x, 1 = y, 2 = z); `height` is the full length
// including both caps, never shorter than the diameter.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;
    void BuildWorldShape(WorldShape& out) const override;
};

}  // namespace ls
