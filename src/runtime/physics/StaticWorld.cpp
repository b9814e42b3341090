/*
 * Keeps static scenery in a Bullet collision world and answers ray casts and box queries by slot
 * number. Set, Remove and Clear keep bodies_, count_ and Bullet's object list in step, and each
 * added object carries its slot as user index for the callbacks to read back. A ray walks Bullet's
 * tree once: primitives are tested on the spot by ShapeTests, meshes by Bullet, and Raycast then
 * picks the nearer of the two results.
 */
#include "runtime/physics/StaticWorld.h"

#include <btBulletCollisionCommon.h>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/physics/Ray.h"
#include "runtime/physics/ShapeTests.h"
#include "runtime/physics/TriangleMesh.h"

namespace ls {

namespace {

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 Glm(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// Bullet's tree finds the candidates; boxes, spheres and capsules are then tested exactly by
// our own shape tests (Bullet casts them with an iterative convex cast, several times slower)
// and only meshes go on to Bullet's triangle ray test.
struct FilteredRay final : btCollisionWorld::ClosestRayResultCallback {
    FilteredRay(const btVector3& from, const btVector3& to, const Ray& ray, float length,
                const std::function<bool(uint32_t)>& accept, const std::function<const WorldShape*(uint32_t)>& primitive)
        : ClosestRayResultCallback(from, to), ray_(ray), length_(length), accept_(accept), primitive_(primitive) {}
    // Replaces Bullet's group and mask check, which would reject the mask of 0 that Set gives its
    // objects. Primitives are settled here and return false so that Bullet skips them; the method
    // is const, hence the mutable best fields.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const uint32_t slot = static_cast<uint32_t>(o->getUserIndex());
        if (!accept_(slot)) return false;
        const WorldShape* shape = primitive_(slot);
        if (!shape) return true;
        float t;
        Vec3 n;
        // Nothing beyond the nearest hit so far matters. With length 100 and a mesh already hit at
        // fraction 0.25, the limit is at most 25.
        const float limit = std::min(bestDistance, m_closestHitFraction * length_);
        // Equal distances go to the lower slot, so the tree's visiting order does not decide
        // between primitives.
        if (ShapeTests::Raycast(ray_, limit, *shape, t, n) && (t < bestDistance || (t == bestDistance && slot < bestSlot))) {
            bestDistance = t;
            bestSlot = slot;
            bestNormal = n;
        }
        return false;
    }
    Ray ray_;
    float length_;
    const std::function<bool(uint32_t)>& accept_;
    const std::function<const WorldShape*(uint32_t)>& primitive_;
    mutable float bestDistance = std::numeric_limits<float>::infinity();
    mutable uint32_t bestSlot = std::numeric_limits<uint32_t>::max();
    mutable Vec3 bestNormal{0.0f};
};

struct AabbCollector final : btBroadphaseAabbCallback {
    explicit AabbCollector(const std::function<void(uint32_t)>& f) : fn(f) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        fn(static_cast<uint32_t>(o->getUserIndex()));
        return true;
    }
    const std::function<void(uint32_t)>& fn;
};

}  // namespace

StaticWorld::StaticWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get())) {
    // Static objects never pair, so a new one need not be tested against the whole tree: without
    // this every add walks the tree and a city of tens of thousands of colliders loads in
    // quadratic time.
    static_cast<btDbvtBroadphase*>(broadphase_.get())->m_deferedcollide = true;
}

// bodies_ is declared after world_ and would be destroyed first, yet Bullet's world still visits
// the objects it holds as it goes down. Clear takes them out beforehand.
StaticWorld::~StaticWorld() { Clear(); }

void StaticWorld::Clear() {
    for (Body& b : bodies_)
        if (b.inWorld) world_->removeCollisionObject(b.object.get());
    bodies_.clear();
    count_ = 0;
}

void StaticWorld::Set(uint32_t slot, const WorldShape& s) {
    // Growing moves the Body entries, but the Bullet objects sit behind unique_ptr, so the
    // pointers world_ holds stay valid.
    if (slot >= bodies_.size()) bodies_.resize(slot + 1);
    Body& b = bodies_[slot];
    // The old object leaves the world before its shape is freed below, as Bullet would otherwise
    // hold a dead shape.
    if (b.inWorld) {
        world_->removeCollisionObject(b.object.get());
        b.inWorld = false;
        --count_;
    }
    btTransform t;
    t.setIdentity();
    btCollisionShape* shape = nullptr;
    b.shape.reset();
    switch (s.kind) {
        case WorldShape::Kind::Sphere:
            b.shape = std::make_unique<btSphereShape>(s.radius);
            t.setOrigin(Bt(s.p0));
            break;
        case WorldShape::Kind::Capsule: {
            const Vec3 d = s.p1 - s.p0;
            const float len = std::sqrt(glm::dot(d, d));
            // Bullet's capsule height is the distance between its end centres, without the caps: a
            // core of length 2 with radius 0.5 stands 3 tall.
            b.shape = std::make_unique<btCapsuleShape>(s.radius, len);
            t.setOrigin(Bt((s.p0 + s.p1) * 0.5f));
            // A core this short has no usable direction, and dividing by its length could divide
            // by zero; the rotation then stays identity.
            if (len > 1e-6f) {
                const Quat q = glm::rotation(math::kUp, d / len);
                t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            }
            break;
        }
        case WorldShape::Kind::Box: {
            // The margin is half the smallest half extent, held between 1e-4 and 0.04: 0.02 gives
            // 0.01, 1 gives 0.04.
            auto box = std::make_unique<btBoxShape>(Bt(s.half));
            // Bullet keeps its margin inside the extents of a box; keep it smaller than the box.
            box->setMargin(std::min(0.04f, std::max(1e-4f, 0.5f * std::min({s.half.x, s.half.y, s.half.z}))));
            b.shape = std::move(box);
            t.setOrigin(Bt(s.p0));
            // The matrix is filled row by row, so each box axis ends up as a column.
            t.setBasis(btMatrix3x3(s.axis[0].x, s.axis[1].x, s.axis[2].x, s.axis[0].y, s.axis[1].y, s.axis[2].y,
                                   s.axis[0].z, s.axis[1].z, s.axis[2].z));
            break;
        }
        case WorldShape::Kind::Mesh:
            // The slot's earlier object is already out of the world here, so setting an empty mesh
            // acts as a removal for queries and count_.
            if (!s.mesh || s.mesh->empty()) return;  // nothing to add
            shape = s.mesh->shape();
            break;
    }
    if (b.shape) shape = b.shape.get();
    b.world = s;
    if (!b.object) b.object = std::make_unique<btCollisionObject>();
    b.object->setCollisionShape(shape);
    // Shape and transform must be set before the object is added, because Bullet computes its tree
    // bounds from them at that moment.
    b.object->setWorldTransform(t);
    b.object->setUserIndex(static_cast<int>(slot));
    b.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Static objects never pair with each other: the grid handles everything that moves.
    world_->addCollisionObject(b.object.get(), btBroadphaseProxy::StaticFilter, 0);
    b.inWorld = true;
    ++count_;
}

void StaticWorld::Remove(uint32_t slot) {
    if (slot >= bodies_.size() || !bodies_[slot].inWorld) return;
    world_->removeCollisionObject(bodies_[slot].object.get());
    // Frees the object and its shape, which is allowed only once the world has let go of them.
    bodies_[slot] = Body{};
    --count_;
}

bool StaticWorld::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance,
                          const std::function<bool(uint32_t)>& accept, Hit& hit) const {
    // Written as a negation so that a NaN distance is refused too.
    if (count_ == 0 || !(maxDistance > 0.0f)) return false;
    // Bullet needs an end point: without a limit, go just past the far side of the scenery.
    if (!std::isfinite(maxDistance)) {
        // The reach is the distance to the centre of the bounds plus half their diagonal plus 1:
        // 10 away with a half diagonal of 5 gives 16.
        btVector3 mn, mx;
        world_->getBroadphase()->getBroadphaseAabb(mn, mx);
        const Vec3 c = Glm((mn + mx) * 0.5f);
        const float radius = 0.5f * (mx - mn).length();
        maxDistance = glm::length(c - origin) + radius + 1.0f;
    }
    const btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
    // Must be a named local: the callback stores a reference to it, and a temporary would be gone
    // before rayTest runs.
    const std::function<const WorldShape*(uint32_t)> primitive = [this](uint32_t slot) -> const WorldShape* {
        const Body& b = bodies_[slot];
        return b.world.kind == WorldShape::Kind::Mesh ? nullptr : &b.world;
    };
    FilteredRay cb(from, to, Ray{origin, dir}, maxDistance, accept, primitive);
    world_->rayTest(from, to, cb);
    const float meshDistance = cb.hasHit() ? cb.m_closestHitFraction * maxDistance : std::numeric_limits<float>::infinity();
    // A mesh met later in the walk may be nearer than the best primitive, so the two are compared
    // again; a tie goes to the primitive.
    if (cb.bestSlot != std::numeric_limits<uint32_t>::max() && cb.bestDistance <= meshDistance && cb.bestDistance <= maxDistance) {
        hit.slot = cb.bestSlot;
        hit.distance = cb.bestDistance;
        hit.point = origin + dir * cb.bestDistance;
        hit.normal = cb.bestNormal;
        return true;
    }
    if (!cb.hasHit()) return false;
    hit.slot = static_cast<uint32_t>(cb.m_collisionObject->getUserIndex());
    hit.distance = meshDistance;
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = Glm(cb.m_hitNormalWorld.normalized());
    return true;
}

// fn runs while Bullet walks its tree, so it must not add or remove objects.
void StaticWorld::QueryAabb(const Vec3& min, const Vec3& max, const std::function<void(uint32_t)>& fn) const {
    if (count_ == 0) return;
    AabbCollector cb(fn);
    world_->getBroadphase()->aabbTest(Bt(min), Bt(max), cb);
}

}  // namespace ls
