/*
 * Copies the points into flat coordinate and index arrays, measures their bounds and has Bullet
 * build its tree over them.
 */
#include "runtime/physics/TriangleMesh.h"

namespace ls {

TriangleMesh::TriangleMesh(std::vector<Vec3> points) : points_(std::move(points)) {
    triangleCount_ = static_cast<int>(points_.size() / 3);
    // Seven points make two triangles, and the seventh is dropped.
    points_.resize(static_cast<size_t>(triangleCount_) * 3);
    // Without triangles shape_ stays null, which ForEachTriangle checks for.
    if (triangleCount_ == 0) return;
    coords_.reserve(points_.size() * 3);
    min_ = max_ = points_[0];
    for (const Vec3& p : points_) {
        coords_.push_back(p.x);
        coords_.push_back(p.y);
        coords_.push_back(p.z);
        min_ = glm::min(min_, p);
        max_ = glm::max(max_, p);
    }
    indices_.resize(points_.size());
    for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<int>(i);
    // Bullet keeps pointers into indices_ and coords_ instead of copying, so neither may be
    // resized after this.
    arrays_ = std::make_unique<btTriangleIndexVertexArray>(triangleCount_, indices_.data(), 3 * static_cast<int>(sizeof(int)),
                                                           static_cast<int>(points_.size()), coords_.data(),
                                                           3 * static_cast<int>(sizeof(btScalar)));
    shape_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
}

TriangleMesh::~TriangleMesh() = default;

}  // namespace ls
