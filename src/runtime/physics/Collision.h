#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

class Collider;
class GameObject;

// What a behaviour is told when one of its object's solid colliders starts touching another.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Vec3 point{0.0f};                  // a point of the contact region (exact for round shapes)
};

}  // namespace ls
