#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Marks an object whose colliders (on it and on its children) move with it: units, vehicles,
// placed instances. There is no dynamics, so every body behaves as kinematic; `isKinematic` is
// kept for level data written with that habit.
class Rigidbody : public Behaviour {
public:
    bool isKinematic = true;
};

}  // namespace ls
