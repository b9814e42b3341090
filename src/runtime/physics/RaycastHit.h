#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

class Collider;
class GameObject;

// The nearest thing a ray met.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's own object (not its root)
};

}  // namespace ls
