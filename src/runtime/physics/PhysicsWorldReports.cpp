// Delivering the step's reports to the receivers of both objects of each pair.
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/PhysicsWorldInline.h"

#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/ShapeTests.h"
#include "runtime/scene/ClassDescriptor.h"
#include "runtime/scene/Scene.h"

namespace ls {

void PhysicsWorld::Deliver(const Contact& q, const Found& found) {
    // Nothing but the step writes the event lists, so this stays put while receivers run.
    const Prepared* events = (gathered_ ? ordered_.data() : runEvents_[found.run].data()) + found.eventBegin;
    // The other collider is the one its slot holds whenever a report is delivered: a contact
    // found this step is live, and a report whose collider left or was replaced since the
    // snapshot fails the checks by slot and generation before anyone is told of it.
    auto pending = [this](const Prepared& e) { return Pending{colliderOf_[e.slot], e.slot, e.gen, e.event, e.snapshot}; };
    const bool trigger = handles_[q.slot].trigger;
    size_t k = 0;
    if (trigger) {
        // The usual report: only the trigger's own object listens. While the snapshot holds its
        // list stands and both colliders are valid, so it is told without the checks below; a
        // receiver that ends the snapshot leaves the rest of that report to SendTrigger.
        const uint32_t at = entries_[q.slot].receiverAt;
        const size_t n = entries_[q.slot].receiverCount;
        for (; k < found.eventCount && HandlesCurrent(); ++k) {
            if (!Heard(events[k])) continue;
            if ((events[k].snapshot & (kSelfHears | kOtherHears)) != kSelfHears) break;
            const Pending p = pending(events[k]);
            size_t r = 0;
            while (r < n) {
                Tell(p.event, receivers_[at + r++], *p.collider);
                if (!HandlesCurrent()) break;
            }
            if (!HandlesCurrent()) {
                // The rest of this report, with the checks, as SendTrigger would have gone on.
                SendTrigger(p.event, q.slot, p, kSelfHears, r, n);
                ++k;
                break;
            }
        }
    }
    for (; k < found.eventCount; ++k) {
        const Pending p = pending(events[k]);
        const Contact o{0, p.slot, p.gen};
        if (HandlesCurrent()) {
            // The snapshot answers for both colliders (this one was valid when it was taken).
            if (!Heard(p)) continue;
        } else {
            if (!Valid(q)) return;  // the collider itself went away: no more reports
            if (!Valid(o)) continue;
        }
        const uint8_t hears = p.snapshot & (kSelfHears | kOtherHears);
        if (trigger) {
            SendTrigger(p.event, q.slot, p, hears);
        } else {
            Vec3 point{0.0f};
            ShapeTests::Overlap(entries_[q.slot].shape, entries_[o.slot].shape, &point);
            SendCollision(q.slot, o.slot, point);
            if (Valid(q) && Valid(o)) SendCollision(o.slot, q.slot, point);
        }
    }
}

size_t PhysicsWorld::Receivers(uint32_t slot) {
    const auto hooksOf = [](const Behaviour& b) {
        const HookMask& h = b.descriptor().hooks();
        return static_cast<uint8_t>((h.triggerEnter ? kHearsEnter : 0) | (h.triggerStay ? kHearsStay : 0) |
                                    (h.triggerExit ? kHearsExit : 0) | (h.collisionEnter ? kHearsCollision : 0));
    };
    Entry* e = &entries_[slot];
    const auto& comps = e->object->components();
    if (e->receiversFor == comps.size()) return e->receiverCount;
    uint8_t hooks = 0;
    uint32_t count = 0;
    for (const auto& b : comps) {
        const uint8_t has = hooksOf(*b);
        count += has ? 1u : 0u;
        hooks |= has;
    }
    if (count > e->receiverRoom) {
        const uint32_t at = ReceiverRoom(count);
        e = &entries_[slot];
        e->receiverAt = at;
        e->receiverRoom = count;
    }
    uint32_t k = 0;
    for (const auto& b : comps)
        if (hooksOf(*b)) receivers_[e->receiverAt + k++] = b.get();
    e->receiverCount = count;
    e->hooks = hooks;
    e->receiversFor = static_cast<uint32_t>(comps.size());
    return count;
}

uint32_t PhysicsWorld::ReceiverRoom(size_t count) {
    if (receivers_.size() + count > receivers_.capacity()) {
        // Full: the live lists are packed into the spare, which grows only when they (and a
        // share of room for lists to move into) would not fit it.
        size_t live = 0;
        for (const Entry& e : entries_) live += e.live ? e.receiverCount : 0;
        const size_t want = live + count;
        receiversSpare_.clear();
        if (want + want / 8 > receiversSpare_.capacity()) receiversSpare_.reserve(want + want / 4 + 64);
        for (Entry& e : entries_) {
            const uint32_t n = e.live ? e.receiverCount : 0;
            const uint32_t at = static_cast<uint32_t>(receiversSpare_.size());
            receiversSpare_.insert(receiversSpare_.end(), receivers_.begin() + e.receiverAt, receivers_.begin() + e.receiverAt + n);
            e.receiverAt = at;
            e.receiverCount = e.receiverRoom = n;
        }
        receivers_.swap(receiversSpare_);
    }
    const uint32_t at = static_cast<uint32_t>(receivers_.size());
    receivers_.resize(receivers_.size() + count);
    return at;
}

void PhysicsWorld::Tell(Event ev, Behaviour* b, Collider& other) {
    // A receiver is a component of the object it was found on, so it has one.
    if (!b->enabled() || !b->gameObject().activeInHierarchy()) return;
    const HookMask& h = b->descriptor().hooks();
    switch (ev) {
        case Event::Enter: if (h.triggerEnter) b->OnTriggerEnter(other); break;
        case Event::Stay: if (h.triggerStay) b->OnTriggerStay(other); break;
        case Event::Exit: if (h.triggerExit) b->OnTriggerExit(other); break;
    }
}

void PhysicsWorld::SendTrigger(Event ev, uint32_t self, const Pending& other, uint8_t hears, size_t selfFrom, size_t selfCount) {
    // Both were valid when this was called, so these are the generations they have.
    const Contact selfKey{0, self, handles_[self].gen};
    const Contact otherKey{0, other.slot, other.gen};
    // Null once a receiver has removed it; then nobody else hears this report.
    Collider* selfCollider = handles_[self].collider;
    // `resume`: a report whose receivers ran up to k-1 of the n its list had while the snapshot held.
    auto deliver = [&](const Contact& to, const Contact& from, uint8_t bit, Collider* c, size_t k, size_t resume) {
        const bool current = HandlesCurrent();
        if (current && !(hears & bit)) return true;
        if (!current && resume == kNoResume && (!Valid(to) || !Valid(from))) return false;
        // While the snapshot holds, the list it found stands and both colliders are valid.
        const size_t n = resume != kNoResume ? resume : current ? entries_[to.slot].receiverCount : Receivers(to.slot);
        if (current) {
            const uint32_t at = entries_[to.slot].receiverAt;
            while (k < n) {
                Tell(ev, receivers_[at + k++], *c);
                if (!HandlesCurrent()) break;
            }
        }
        for (; k < n; ++k) {
            if (!HandlesCurrent() && (!Valid(to) || !Valid(from))) return false;
            if (k >= entries_[to.slot].receiverCount) break;
            Tell(ev, ReceiverOf(to.slot, k), *c);
        }
        return true;
    };
    // The trigger's own object first, then the object it sensed.
    if (deliver(selfKey, otherKey, kSelfHears, other.collider, selfFrom, selfCount) && selfCollider)
        deliver(otherKey, selfKey, kOtherHears, selfCollider, 0, kNoResume);
}

void PhysicsWorld::SendCollision(uint32_t self, uint32_t other, const Vec3& point) {
    if (HandlesCurrent() && !(handles_[self].hooks & kHearsCollision)) return;
    const Contact selfKey{0, self, handles_[self].gen};
    const Contact otherKey{0, other, handles_[other].gen};
    const size_t n = Receivers(self);
    for (size_t k = 0; k < n; ++k) {
        if (!HandlesCurrent() && (!Valid(selfKey) || !Valid(otherKey))) return;
        if (k >= entries_[self].receiverCount) break;
        Behaviour* b = ReceiverOf(self, k);
        if (!b->isActiveAndEnabled() || !b->descriptor().hooks().collisionEnter) continue;
        Collision c;
        c.collider = entries_[other].collider;
        c.gameObject = entries_[other].object;
        c.point = point;
        b->OnCollisionEnter(c);
    }
}

}  // namespace ls
