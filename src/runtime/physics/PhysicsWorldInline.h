#pragma once
// The small members and helpers the parts of the physics world share, inline in each part.
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/ShapeTests.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace worldparts {
inline bool BySerial(const auto& a, const auto& b) { return a.serial < b.serial; }
inline bool IsRound(const WorldShape& s) { return s.kind == WorldShape::Kind::Sphere || s.kind == WorldShape::Kind::Capsule; }
}  // namespace worldparts

inline void PhysicsWorld::SetShape(Core& c, const Entry& e) const {
    c.p0 = e.shape.p0;
    c.radius = e.shape.radius;
    if (worldparts::IsRound(e.shape)) {
        c.form = Form::Round;
        c.p1 = e.shape.p1;
    } else if (ShapeTests::IsUnrotatedBox(e.shape)) {
        c.form = Form::UnrotatedBox;
        c.p1 = e.shape.half;
    } else {
        // The full shape lies far away in its entry: the record keeps its box, so that the
        // test turns most such candidates away without reading it.
        c.form = e.shape.kind == WorldShape::Kind::Box ? Form::TurnedBox : Form::Other;
        c.p0 = e.shape.aabbMin;
        c.p1 = e.shape.aabbMax;
    }
}

inline void PhysicsWorld::SetRecord(Core& c, uint32_t slot, bool moving) const {
    const Entry& e = entries_[slot];
    SetShape(c, e);
    c.layerBit = masks_[slot].layerBit;
    c.exclude = masks_[slot].exclude;
    c.serial = e.serial;
    c.slot = slot;
    c.gen = e.gen;
    c.moving = moving;
    c.destroyed = handles_[slot].destroyed;
    c.hooks = handles_[slot].hooks;
}

inline void PhysicsWorld::BoxOf(const Core& c, Vec3& min, Vec3& max) {
    switch (c.form) {
        case Form::Round:
            min = glm::min(c.p0, c.p1) - Vec3(c.radius);
            max = glm::max(c.p0, c.p1) + Vec3(c.radius);
            break;
        case Form::UnrotatedBox:
            min = c.p0 - c.p1;
            max = c.p0 + c.p1;
            break;
        case Form::Other:
        case Form::TurnedBox:
            min = c.p0;
            max = c.p1;
            break;
    }
}

inline bool PhysicsWorld::Valid(const Contact& c) const {
    const Handle& h = handles_[c.slot];
    return h.live && h.gen == c.gen && !(HandlesCurrent() ? h.destroyed : h.object->destroyed());
}

inline bool PhysicsWorld::HandlesCurrent() const {
    return handlesTaken_ && stepScene_->structureVersion() == handlesVersion_;
}

}  // namespace ls
