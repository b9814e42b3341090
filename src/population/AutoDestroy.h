#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Removes its object once its time is up: blood marks, effects, anything short-lived.
class AutoDestroy : public Behaviour {
public:
    float DestroyTime = 0.0f;

    void Update() override;
};

}  // namespace ls
