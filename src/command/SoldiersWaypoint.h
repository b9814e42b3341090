#pragma once
#include <cstdint>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class UnitController;

// The marker placed with the "Soldier" kind once the match runs: every live soldier walks to a
// point near it (those riding in a vehicle get out first). Only the newest soldiers' marker
// exists; it removes itself once every soldier has come within reach of it, or when none is left.
class SoldiersWaypoint : public Behaviour {
public:
    Ref<UnitController> uc;
    // Consecutive arrivals seen, in list order, carried from frame to frame.
    int32_t value = 0;

    static constexpr float kReached = 2.2f;

    void Start() override;
    void Update() override;
};

}  // namespace ls
