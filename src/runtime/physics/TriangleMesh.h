#pragma once
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "runtime/core/MathUtil.h"

namespace ls {

// World-space triangles of a static mesh collider with Bullet's tree over them: Bullet casts
// rays against it, and the exact tests walk the triangles inside a box.
class TriangleMesh {
public:
    // Every three points make a triangle; a trailing partial triangle is ignored.
    explicit TriangleMesh(std::vector<Vec3> points);
    ~TriangleMesh();
    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;

    bool empty() const { return triangleCount_ == 0; }
    int triangleCount() const { return triangleCount_; }
    const Vec3& boundsMin() const { return min_; }
    const Vec3& boundsMax() const { return max_; }
    const std::vector<Vec3>& points() const { return points_; }
    btCollisionShape* shape() const { return shape_.get(); }

    // Calls fn(a, b, c) for every triangle whose bounds touch the box. Read-only, so worker
    // threads may call it at the same time.
    template <class F>
    void ForEachTriangle(const Vec3& boxMin, const Vec3& boxMax, F&& fn) const {
        if (!shape_) return;
        Adapter<F> adapter(fn);
        shape_->processAllTriangles(&adapter, btVector3(boxMin.x, boxMin.y, boxMin.z), btVector3(boxMax.x, boxMax.y, boxMax.z));
    }

private:
    template <class F>
    struct Adapter final : btTriangleCallback {
        explicit Adapter(F& f) : fn(f) {}
        void processTriangle(btVector3* t, int, int) override {
            fn(Vec3(t[0].x(), t[0].y(), t[0].z()), Vec3(t[1].x(), t[1].y(), t[1].z()), Vec3(t[2].x(), t[2].y(), t[2].z()));
        }
        F& fn;
    };

    std::vector<Vec3> points_;
    std::vector<btScalar> coords_;
    std::vector<int> indices_;
    int triangleCount_ = 0;
    Vec3 min_{0.0f}, max_{0.0f};
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
};

}  // namespace ls
