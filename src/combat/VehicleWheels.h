#pragma once
#include <vector>

#include "runtime/anim/Animator.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

// Turns the armoured vehicle's wheels from its animator: all of them roll with "Forward" (the
// wanted speed), the front ones steer with "Turn", limited to what a real axle allows.
class VehicleWheels : public Behaviour {
public:
    Ref<Animator> animator;
    std::vector<ObjectRef> wheels;
    std::vector<ObjectRef> steered;
    float radius = 0.45f;
    float maxSteer = 30.0f;  // degrees
    // State: the rolling angle, degrees.
    float roll = 0.0f;

    void Update() override;
};

}  // namespace ls
