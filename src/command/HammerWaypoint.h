#pragma once
#include <cstdint>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class UnitController;

// The marker placed with the "Hummer" kind once the match runs: every live armoured vehicle
// drives to it. Only the newest vehicles' marker exists; it removes itself once every vehicle has
// come within reach of it, or when none is left.
class HammerWaypoint : public Behaviour {
public:
    Ref<UnitController> uc;
    // Consecutive arrivals seen, in list order, carried from frame to frame.
    int32_t value = 0;

    static constexpr float kReached = 2.2f;

    void Start() override;
    void Update() override;
};

}  // namespace ls
