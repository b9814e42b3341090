// The exact tests of a step's candidate pairs, and the reports they make against the last step's contacts.
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/PhysicsWorldInline.h"

#include <algorithm>

#include "runtime/physics/ShapeTests.h"
#include "runtime/physics/TableRoom.h"

namespace ls {

using namespace tableroom;

// Whether two records touch, by their forms; both live and neither excluding the other.
// qmin-qmax: the query's box as a round shape has it; qbmin-qbmax: its box whatever its form.
bool PhysicsWorld::Touches(const Core& q, const Vec3& qmin, const Vec3& qmax, const Vec3& qbmin, const Vec3& qbmax,
                           const Core& o) const {
    if (q.form == Form::Round && o.form == Form::Round && o.moving) {
        const Vec3 omin = glm::min(o.p0, o.p1) - Vec3(o.radius), omax = glm::max(o.p0, o.p1) + Vec3(o.radius);
        return ShapeTests::AabbOverlap(qmin, qmax, omin, omax) &&
               ShapeTests::RoundsTouch(q.p0, q.p1, q.radius, o.p0, o.p1, o.radius);
    }
    if (q.form == Form::Round && o.form == Form::UnrotatedBox) {
        // A unit against the city's ground and blocks: no need for either full shape.
        return ShapeTests::RoundTouchesUnrotatedBox(q.p0, q.p1, q.radius, o.p0, o.p1);
    }
    if (q.form == Form::UnrotatedBox && o.form == Form::Round)
        return ShapeTests::RoundTouchesUnrotatedBox(o.p0, o.p1, o.radius, q.p0, q.p1);
    if (q.form == Form::Round && o.form == Form::TurnedBox) {
        // A unit against a block turned a quarter: the unit's side comes from its record,
        // so only the block's entry is read, which the units around it share in cache.
        return ShapeTests::AabbOverlap(qmin, qmax, o.p0, o.p1) &&
               ShapeTests::RoundTouchesBox(q.p0, q.p1, q.radius, entries_[o.slot].shape);
    }
    if (q.form == Form::TurnedBox && o.form == Form::Round) {
        const Vec3 omin = glm::min(o.p0, o.p1) - Vec3(o.radius), omax = glm::max(o.p0, o.p1) + Vec3(o.radius);
        return ShapeTests::AabbOverlap(qbmin, qbmax, omin, omax) &&
               ShapeTests::RoundTouchesBox(o.p0, o.p1, o.radius, entries_[q.slot].shape);
    }
    // Overlap begins with the same test on the same boxes, so this only saves the trip.
    Vec3 omin{0.0f}, omax{0.0f};
    BoxOf(o, omin, omax);
    return ShapeTests::AabbOverlap(qbmin, qbmax, omin, omax) &&
           ShapeTests::Overlap(entries_[q.slot].shape, entries_[o.slot].shape);
}

namespace {
// AabbOverlap without the early outs: neighbours pass or fail at random, and a mispredicted
// branch costs more than the comparisons left.
bool BoxesMeet(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax) {
    return (amin.x <= bmax.x) & (bmin.x <= amax.x) & (amin.y <= bmax.y) & (bmin.y <= amax.y) & (amin.z <= bmax.z) &
           (bmin.z <= amax.z);
}
}  // namespace

// The candidates that touch the collider in this step, still by serial.
void PhysicsWorld::Test(uint32_t place, const Span& candidates, std::vector<Contact>& out, std::vector<Contact>& hits,
                        std::vector<Touch>& touches) {
    const Core& q = near_[place];
    // A round shape's box, as WorldShape::ComputeBounds makes it.
    const Vec3 qmin = glm::min(q.p0, q.p1) - Vec3(q.radius), qmax = glm::max(q.p0, q.p1) + Vec3(q.radius);
    Vec3 qbmin, qbmax;  // its box whatever its form
    BoxOf(q, qbmin, qbmax);
    const uint32_t* c = candRuns_[candidates.run].data() + candidates.begin;
    const uint32_t n = candidates.count;
    // Every candidate is written and only the touching ones kept (the count moves on by the
    // outcome), so the loop does not branch on it. The lists only grow, to the most candidates
    // a query has, and are not cleared: what lies past the kept ones is never read.
    if (hits.size() < n) hits.resize(n);
    if (touches.size() < n) touches.resize(n);
    // Read once: the vectors written below could alias them for all the compiler knows.
    Contact* to = hits.data();
    Touch* toTouch = touches.data();
    const Core* cores = near_.data();
    // A sensing sphere, the usual query: its core is a point, which RoundsTouch and
    // RoundTouchesUnrotatedBox reduce to the sums below.
    const bool point = q.form == Form::Round && q.p0 == q.p1;
    const Vec3 qc = q.p0 + (q.p1 - q.p0) * 0.0f;  // RoundsTouch's closest point of a point core
    uint32_t kept = 0;
    // The candidates lie scattered over the cells around the query: each test waited for its
    // record to come from memory, so the records a few tests ahead are asked for now.
    constexpr uint32_t kAhead = kTestAhead;
    for (uint32_t k = 0; k < std::min(n, kAhead); ++k) __builtin_prefetch(cores + c[k]);
    for (uint32_t k = 0; k < n; ++k) {
        if (k + kAhead < n) __builtin_prefetch(cores + c[k + kAhead]);
        const Core& o = cores[c[k]];
        bool touch;
        if (point && o.form == Form::Round && o.moving) {
            const Vec3 omin = glm::min(o.p0, o.p1) - Vec3(o.radius), omax = glm::max(o.p0, o.p1) + Vec3(o.radius);
            const float r = q.radius + o.radius + ShapeTests::kContactSlop;
            const Vec3 d2 = o.p1 - o.p0;
            const float e = glm::dot(d2, d2);
            const float t = std::clamp(glm::dot(d2, q.p0 - o.p0) / e, 0.0f, 1.0f);
            const Vec3 onCore = e > ShapeTests::kCoreEps ? o.p0 + d2 * t : o.p0;
            const Vec3 gap = qc - onCore;
            touch = BoxesMeet(qmin, qmax, omin, omax) & !(glm::dot(gap, gap) > r * r) & !o.destroyed & !Excluded(q, o);
        } else if (point && o.form == Form::UnrotatedBox) {
            touch = BoxesMeet(qmin, qmax, o.p0 - o.p1, o.p0 + o.p1) &
                    ShapeTests::PointWithinUnrotatedBox(q.p0, q.radius, o.p0, o.p1) & !o.destroyed & !Excluded(q, o);
        } else if (q.form == Form::Round && o.form == Form::UnrotatedBox) {
            // A unit's body on the ground: RoundTouchesUnrotatedBox for a core that is not a point.
            touch = !o.destroyed && !Excluded(q, o) && BoxesMeet(qmin, qmax, o.p0 - o.p1, o.p0 + o.p1) &&
                    ShapeTests::SegmentWithinUnrotatedBox(q.p0, q.p1, q.radius, o.p0, o.p1);
        } else {
            if (o.destroyed || Excluded(q, o)) continue;
            touch = Touches(q, qmin, qmax, qbmin, qbmax, o);
        }
        to[kept] = {o.serial, o.slot, o.gen};
        toTouch[kept] = {o.hooks};
        kept += touch ? 1u : 0u;
    }
    // A handful: a call to copy them would cost more than the copy.
    for (uint32_t k = 0; k < kept; ++k) out.push_back(to[k]);
}

// The step's reports for one query, from its contacts of the last step and of this one, both
// by serial: a trigger hears exits, enters and stays, a solid only the pairs that began.
void PhysicsWorld::Prepare(uint32_t slot, uint32_t gen, bool trigger, bool destroyed, uint8_t hooks, uint32_t run,
                           uint32_t first, uint32_t count, const Touch* touches, std::vector<Prepared>& events) {
    Memory& m = memory_[slot];
    const Contact* prev = nullptr;
    size_t nprev = 0;
    if (m.gen == gen) {
        prev = prevRuns_[m.run].data() + m.begin;
        nprev = m.count;
    }
    m = {gen, run, first, count};
    // A destroyed collider's reports would not be delivered anyway.
    if (destroyed) return;
    MakeRunRoom(events, events.size() + nprev + count);  // at most one report a contact
    const Contact* cur = runs_[run].data() + first;
    // A contact of the last step may be gone; one of this step was just found valid.
    auto exit = [&](const Contact& o) {
        const Handle& h = handles_[o.slot];
        const bool valid = h.live && h.gen == o.gen && !h.destroyed;
        events.push_back(Prepared{o.slot, o.gen, Event::Exit,
                                 static_cast<uint8_t>((hooks & kHearsExit ? kSelfHears : 0) | (valid ? kOtherValid : 0) |
                                                      (valid && (h.hooks & kHearsExit) ? kOtherHears : 0))});
    };
    auto add = [&](const Contact& o, const Touch& t, Event ev) {
        const uint8_t bit = HookFor(ev, trigger);
        events.push_back(Prepared{o.slot, o.gen, ev,
                                 static_cast<uint8_t>((hooks & bit ? kSelfHears : 0) | kOtherValid |
                                                      (t.hooks & bit ? kOtherHears : 0))});
    };
    size_t i = 0, j = 0;
    while (i < nprev || j < count) {
        const bool takePrev = j == count || (i < nprev && prev[i].serial < cur[j].serial);
        const bool takeCur = i == nprev || (j < count && cur[j].serial < prev[i].serial);
        if (takePrev) {
            if (trigger) exit(prev[i]);
            ++i;
            continue;
        }
        const Touch& t = touches[j];
        const Contact& o = cur[j++];
        bool same = false;
        if (!takeCur) same = prev[i++].gen == o.gen;  // same serial; a rejoined collider starts anew
        if (trigger) add(o, t, same ? Event::Stay : Event::Enter);
        else if (!same) add(o, t, Event::Enter);
    }
}

}  // namespace ls
