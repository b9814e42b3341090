#pragma once
#include "runtime/physics/Collider.h"

namespace ls {

// Under non-uniform scale the sphere stays round, with the largest scale factor.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void BuildWorldShape(WorldShape& out) const override;
};

}  // namespace ls
