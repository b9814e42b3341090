#pragma once
#include <cstdint>

#include "runtime/core/MathUtil.h"
#include "runtime/physics/WorldShape.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/LayerMask.h"

namespace ls {

class PhysicsWorld;
class Rigidbody;

// A shape on a scene object, in the object's local space (offset by `center`). Its layer is its
// object's layer. A collider moves with its object when the object or an ancestor carries a
// Rigidbody (decided when the collider joins the world); otherwise it is static scenery.
// A trigger senses solid colliders instead of touching them.
class Collider : public Behaviour {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};
    // Objects on these layers are never tested against this collider, and neither is this
    // collider against them when their own colliders exclude its layer: no trigger reports, no
    // collisions. Queries do not look at it.
    LayerMask excludeLayers = LayerMask::Nothing();

    Collider() = default;
    Collider(const Collider& other)
        : Behaviour(other), isTrigger(other.isTrigger), center(other.center), excludeLayers(other.excludeLayers) {}

    void OnEnable() override;
    void OnDisable() override;

    // The shape placed at the object's current world transform (scale included).
    virtual void BuildWorldShape(WorldShape& out) const = 0;
    // Mesh colliders never move.
    virtual bool staticOnly() const { return false; }

    // The Rigidbody that carries this collider, if any: on its object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    // Whether the physics world currently holds this collider.
    bool inWorld() const { return slot_ >= 0; }

private:
    friend class PhysicsWorld;
    int32_t slot_ = -1;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace ls
