/*
 * Each frame turns the animator's speed and turn values into local wheel rotations. The rolling
 * angle in `roll` carries over from frame to frame.
 */
#include "combat/VehicleWheels.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(VehicleWheels) {
    c.Field("animator", &VehicleWheels::animator);
    c.Field("wheels", &VehicleWheels::wheels);
    c.Field("steered", &VehicleWheels::steered);
    c.Field("radius", &VehicleWheels::radius);
    c.Field("maxSteer", &VehicleWheels::maxSteer);
    c.Field("roll", &VehicleWheels::roll);
}

void VehicleWheels::Update() {
    const Animator* anim = animator.get();
    if (!anim || radius <= 0.0f) return;
    const float speed = anim->GetFloat("Forward");
    // Backwards paths turn the vehicle round rather than reversing it: steer full lock then.
    const float steer = std::clamp(anim->GetFloat("Turn") * math::kRad2Deg, -maxSteer, maxSteer);
    // Distance over radius is an angle in radians: speed 4.5 for 0.1 s at radius 0.45 adds 1
    // radian, about 57.3 degrees. The remainder keeps `roll` small, so precision does not fade on
    // a long drive.
    roll = std::fmod(roll + speed * time().deltaTime / radius * math::kRad2Deg, 360.0f);
    for (const ObjectRef& w : wheels)
        if (GameObject* o = w.get()) {
            const bool front = std::find(steered.begin(), steered.end(), w) != steered.end();
            o->SetLocalRotation(math::Euler(0.0f, front ? steer : 0.0f, 0.0f) * math::Euler(roll, 0.0f, 0.0f));
        }
}

}  // namespace ls
