/*
 * Declares a box collider, one unit wide each way by default.
 */
#pragma once
#include "runtime/physics/Collider.h"

namespace ls {

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
    void BuildWorldShape(WorldShape& out) const override;
};

}  // namespace ls
