#pragma once
// The ray type that camera rays are expressed in. Physics owns `ls::Ray` (origin + direction)
// in runtime/physics/Ray.h; until that header exists we declare the same two-field struct here,
// so that a ray from the camera can be handed to the physics world unchanged either way.
#if __has_include("runtime/physics/Ray.h")
#include "runtime/physics/Ray.h"
#else
#include "runtime/core/MathUtil.h"

namespace ls {
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};
}  // namespace ls
#endif
