/*
 * Sets off a charge: Explode passes the object and its template to DetonateCharge, which spawns
 * the blast before destroying the charge.
 */
#include "support/UnitC4.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitC4) {
    c.Field("ExplosionPrefab", &UnitC4::ExplosionPrefab);
    c.Method<&UnitC4::Explode>("Explode");
}

void UnitC4::Explode() { DetonateCharge(*this, ExplosionPrefab); }

void DetonateCharge(Behaviour& charge, const TemplateRef& explosion) {
    GameObject& self = charge.gameObject();
    if (self.destroyed()) return;
    Scene& s = charge.scene();
    if (explosion) s.Instantiate(explosion, self.position(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    else s.log().Error(charge.descriptor().name() + " on \"" + self.name() + "\": ExplosionPrefab is not set");
    // Reached without a template too, so a charge that cannot explode still disappears.
    s.Destroy(&self);
}

}  // namespace ls
