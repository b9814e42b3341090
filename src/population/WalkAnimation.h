#pragma once
#include "runtime/anim/Animator.h"
#include "runtime/core/Names.h"
#include "runtime/scene/GameObject.h"

namespace ls {

// The walk cycle's animator parameters, interned once each: every figure sets them every frame.
namespace walk {
inline NameId Forward() {
    static const NameId id = Names::Intern("Forward");
    return id;
}
inline NameId Side() {
    static const NameId id = Names::Intern("Side");
    return id;
}
inline NameId Velocity() {
    static const NameId id = Names::Intern("Velocity");
    return id;
}
}  // namespace walk

// Civilians, soldiers and hazard squads walk the same way: the animator gets the agent's velocity
// in the axes of the part that turns (the upper body), so "Forward" and "Side" say how the legs
// move relative to where the body points, and "Velocity" the speed whatever the direction. Only
// the part's orientation counts: a direction, not a point. Returns the velocity in those axes.
inline Vec3 FeedWalk(Animator* anim, const GameObject* turningPart, const GameObject& self, const Vec3& velocity) {
    const Vec3 local = turningPart ? turningPart->InverseTransformDirection(velocity) : self.InverseTransformDirection(velocity);
    if (anim) {
        anim->SetFloat(walk::Forward(), local.z);
        anim->SetFloat(walk::Side(), local.x);
        anim->SetFloat(walk::Velocity(), glm::length(velocity));
    }
    return local;
}

}  // namespace ls
