#pragma once
#include "runtime/anim/Animator.h"
#include "runtime/scene/GameObject.h"

namespace ls {

// Civilians, soldiers and hazard squads walk the same way: the animator gets the agent's velocity
// in the axes of the part that turns (the upper body), so "Forward" and "Side" say how the legs
// move relative to where the body points, and "Velocity" the speed whatever the direction. Only
// the part's orientation counts: a direction, not a point. Returns the velocity in those axes.
inline Vec3 FeedWalk(Animator* anim, const GameObject* turningPart, const GameObject& self, const Vec3& velocity) {
    const Vec3 local = turningPart ? turningPart->InverseTransformDirection(velocity) : self.InverseTransformDirection(velocity);
    if (anim) {
        anim->SetFloat("Forward", local.z);
        anim->SetFloat("Side", local.x);
        anim->SetFloat("Velocity", glm::length(velocity));
    }
    return local;
}

}  // namespace ls
