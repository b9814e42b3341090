#pragma once
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Template.h"

namespace ls {

// A C4 charge: inert until the roster's detonation order reaches it ("Explode").
class UnitC4 : public Behaviour {
public:
    TemplateRef ExplosionPrefab;

    void Explode();
};

// What every charge does when it goes off: the explosion where it lies, and the charge gone. A
// charge already on its way out this frame does nothing, so that two zombies stepping on one
// mine in the same physics step make one explosion, not two.
void DetonateCharge(Behaviour& charge, const TemplateRef& explosion);

}  // namespace ls
