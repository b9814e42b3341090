// Ray and overlap queries against the static world and the moving colliders' grids.
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/PhysicsWorldInline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "runtime/physics/ShapeTests.h"

namespace ls {

// Both queries pass their candidate slots through this, so a slot that is out of range, no longer
// live or on a layer outside the mask is not reported. The range test comes first because it
// guards the index.
bool PhysicsWorld::Accept(uint32_t slot, LayerMask mask) const {
    if (slot >= entries_.size()) return false;
    const Entry& e = entries_[slot];
    return e.live && mask.Contains(e.object->layer());
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit) {
    const float len = glm::length(ray.direction);
    // The negated comparisons refuse NaN as well as zero and negative values. An infinite
    // maxDistance passes, but an infinite direction does not, as it could not be normalised. `hit`
    // is left untouched on a miss.
    if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
    const uint32_t triggerLayers = EnsureTriggerGrids(mask);
    const Ray r{ray.origin, ray.direction / len};
    float best = maxDistance;
    int64_t bestSlot = -1;
    uint64_t bestSerial = 0;
    Vec3 bestNormal{0.0f};
    // The static world first (Bullet's tree is quick): its hit bounds the walk through the grids.
    StaticWorld::Hit sh;
    const std::function<bool(uint32_t)> accept = [&](uint32_t slot) { return Accept(slot, mask); };
    const bool staticHit = statics_.Raycast(r.origin, r.direction, best, accept, sh);
    if (staticHit) best = sh.distance;
    // The solids' grids, then the triggers' of each layer the mask holds.
    const size_t nsolid = solidGrids_.size();
    uint32_t triggerBits = triggerLayers;
    // One loop serves both kinds of grid: first the solids by index, then one trigger grid for
    // each set bit. With bits 0b1010 it takes triggerGrids_[1], then triggerGrids_[3]; the grid is
    // picked before its bit is cleared.
    for (size_t g = 0; g < nsolid || triggerBits; ++g) {
        const bool probed = g < nsolid;
        const UniformGrid* grid = probed ? &solidGrids_[g].grid : &triggerGrids_[std::countr_zero(triggerBits)];
        if (!probed) triggerBits &= triggerBits - 1;
        grid->Raycast(
            r.origin, r.direction, best,
            [&](const UniformGrid::Item& it) {
                // A solid grid's items index solidProbes_, which leads on to the entry's slot; a
                // trigger grid's items hold that slot directly.
                const uint32_t slot = probed ? solidProbes_[it.slot].slot : it.slot;
                if (!Accept(slot, mask)) return;
                const Entry& e = entries_[slot];
                float t;
                Vec3 n;
                if (!ShapeTests::Raycast(r, best, e.shape, t, n)) return;
                // `bestSlot < 0` admits the first mover even at exactly the static distance: with
                // a static hit at 5, a mover at 5 is still taken. Between movers at equal distance
                // the lower serial wins, so the answer does not hang on the order in which the
                // grids are walked.
                if (t < best || bestSlot < 0 || (t == best && e.serial < bestSerial)) {
                    best = t;
                    bestSlot = slot;
                    bestSerial = e.serial;
                    bestNormal = n;
                }
            },
            [&](float tExit) { return bestSlot >= 0 && best <= tExit; });
    }
    // A moving collider at the same distance as the static hit wins.
    if (staticHit && bestSlot < 0) {
        hit.point = sh.point;
        hit.normal = sh.normal;
        hit.distance = sh.distance;
        hit.collider = entries_[sh.slot].collider;
        hit.gameObject = entries_[sh.slot].object;
        return true;
    }
    if (bestSlot < 0) return false;
    hit.distance = best;
    hit.point = r.GetPoint(best);
    hit.normal = bestNormal;
    hit.collider = entries_[static_cast<size_t>(bestSlot)].collider;
    hit.gameObject = entries_[static_cast<size_t>(bestSlot)].object;
    return true;
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0.0f) || !std::isfinite(radius)) return;
    const uint32_t triggerLayers = EnsureTriggerGrids(mask);
    WorldShape q;
    q.kind = WorldShape::Kind::Sphere;
    q.p0 = q.p1 = center;
    q.radius = radius;
    // Must follow the centre and radius: the grids, the static tree and Overlap's first test all
    // work from these bounds.
    q.ComputeBounds();
    std::vector<Contact> found;
    auto consider = [&](uint32_t slot) {
        if (!Accept(slot, mask)) return;
        const Entry& e = entries_[slot];
        if (ShapeTests::Overlap(q, e.shape)) found.push_back({e.serial, slot, e.gen});
    };
    for (const LayerGrid& g : solidGrids_)
        g.grid.Query(q.aabbMin, q.aabbMax, [&](const UniformGrid::Item& it) { consider(solidProbes_[it.slot].slot); });
    for (uint32_t bits = triggerLayers; bits; bits &= bits - 1)
        triggerGrids_[std::countr_zero(bits)].Query(q.aabbMin, q.aabbMax, [&](const UniformGrid::Item& it) { consider(it.slot); });
    statics_.QueryAabb(q.aabbMin, q.aabbMax, consider);
    // Sorting by serial makes the result order independent of the grids. Copies of one slot carry
    // the same serial, so they end up together, where unique can drop them.
    std::sort(found.begin(), found.end(), worldparts::BySerial<Contact, Contact>);
    found.erase(std::unique(found.begin(), found.end(), [](const Contact& a, const Contact& b) { return a.slot == b.slot; }),
                found.end());
    for (const Contact& c : found) out.push_back(entries_[c.slot].collider);
}

}  // namespace ls
