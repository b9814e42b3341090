/*
 * Enters a collider into its scene's physics world when it is enabled and takes it out when
 * disabled.
 */
#include "runtime/physics/Collider.h"

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Collider) {
    c.Field("isTrigger", &Collider::isTrigger);
    c.Field("center", &Collider::center);
    c.Field("excludeLayers", &Collider::excludeLayers);
}

void Collider::OnEnable() { PhysicsWorld::Of(scene()).Add(*this); }

void Collider::OnDisable() {
    // The world clears this pointer if it is destroyed first, so there may be nothing to leave.
    if (world_) world_->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

}  // namespace ls
