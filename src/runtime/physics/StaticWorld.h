#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/physics/WorldShape.h"

class btCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btCollisionWorld;
class btCollisionObject;
class btCollisionShape;

namespace ls {

// The static back end: scenery in Bullet's collision world (no dynamics), for ray casts and box
// queries against real geometry. Objects are addressed by the physics world's slot numbers.
class StaticWorld {
public:
    StaticWorld();
    ~StaticWorld();
    StaticWorld(const StaticWorld&) = delete;
    StaticWorld& operator=(const StaticWorld&) = delete;

    // Adds the slot's object or replaces its shape and placement.
    void Set(uint32_t slot, const WorldShape& shape);
    void Remove(uint32_t slot);
    void Clear();
    size_t size() const { return count_; }

    struct Hit {
        uint32_t slot = 0;
        float distance = 0.0f;
        Vec3 point{0.0f}, normal{0.0f};
    };
    // Nearest hit within maxDistance of a unit-direction ray among slots that `accept` lets through.
    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, const std::function<bool(uint32_t)>& accept,
                 Hit& hit) const;
    // fn(slot) for every object whose bounds touch the box.
    void QueryAabb(const Vec3& min, const Vec3& max, const std::function<void(uint32_t)>& fn) const;

private:
    struct Body {
        std::unique_ptr<btCollisionObject> object;
        std::unique_ptr<btCollisionShape> shape;  // empty for meshes, whose shape the mesh owns
        WorldShape world;                         // for our own exact ray test of primitives
        bool inWorld = false;
    };
    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<Body> bodies_;
    size_t count_ = 0;
};

}  // namespace ls
