#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Keeps its object's world orientation fixed (Euler degrees, applied z, x, then y) whatever the
// parent does; the position still follows the parent.
class MouseLookRoot : public Behaviour {
public:
    Vec3 Rotation{0.0f};

    void Start() override;
    void Update() override;
};

}  // namespace ls
