/*
 * Builds and merges flat-shaded triangle lists. The Add methods work out one normal for each face
 * and hand the corners to Push, which stamps them with the current paint, so paint has to be set
 * before a face is added. Append copies finished vertices instead and leaves paint out of it.
 */
#include "runtime/mesh/Mesh.h"

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_inverse.hpp>

namespace ls {

void Mesh::Push(const Vec3& p, const Vec3& n) {
    MeshVertex v;
    v.position = p;
    v.normal = n;
    v.color = paint.color;
    v.slot = static_cast<float>(paint.slot);
    v.joint = static_cast<float>(paint.joint);
    v.pivotY = paint.pivotY;
    vertices.push_back(v);
}

void Mesh::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 cross = glm::cross(b - a, c - a);
    const float len = glm::length(cross);
    // Degenerate slivers (a cone's tip, a zero-height box) would give NaN normals.
    if (len <= 1e-12f) return;
    const Vec3 n = cross / len;
    // Taken before the pushes, so the indices point at this face's own corners.
    const auto base = static_cast<uint32_t>(vertices.size());
    Push(a, n);
    Push(b, n);
    Push(c, n);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void Mesh::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    // Summing both halves' cross products gives a slightly bent quad one normal, weighted by area.
    // It also lets a quad with one collapsed half through.
    const Vec3 cross = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
    const float len = glm::length(cross);
    if (len <= 1e-12f) return;
    const Vec3 n = cross / len;
    const auto base = static_cast<uint32_t>(vertices.size());
    Push(a, n);
    Push(b, n);
    Push(c, n);
    Push(d, n);
    // Split along a-c: with base 4 the indices are 4, 5, 6 and 4, 6, 7.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Expects lo below hi on each axis; swapping one axis would turn the faces inward. In the corner
// names 1 means hi, in x, y, z order.
void Mesh::AddBox(const Vec3& lo, const Vec3& hi, bool bottom) {
    const Vec3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z}, p110{hi.x, hi.y, lo.z};
    const Vec3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z}, p111{hi.x, hi.y, hi.z};
    AddQuad(p001, p101, p111, p011);  // +z
    AddQuad(p100, p000, p010, p110);  // -z
    AddQuad(p101, p100, p110, p111);  // +x
    AddQuad(p000, p001, p011, p010);  // -x
    AddQuad(p011, p111, p110, p010);  // +y
    if (bottom) AddQuad(p000, p100, p101, p001);  // -y
}

void Mesh::Append(const Mesh& other, const Mat4& transform) {
    // The inverse transpose keeps normals perpendicular under uneven scaling; it needs a transform
    // that can be inverted.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
    const auto base = static_cast<uint32_t>(vertices.size());
    for (MeshVertex v : other.vertices) {
        v.position = Vec3(transform * Vec4(v.position, 1.0f));
        v.normal = glm::normalize(normalMatrix * v.normal);
        vertices.push_back(v);
    }
    // A mirroring transform turns the winding inside out; turn it back.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
}

Vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return Vec3(0.0f);
    Vec3 m(std::numeric_limits<float>::max());
    for (const auto& v : vertices) m = glm::min(m, v.position);
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return Vec3(0.0f);
    // Not min(), which for float is the smallest positive normal value.
    Vec3 m(-std::numeric_limits<float>::max());
    for (const auto& v : vertices) m = glm::max(m, v.position);
    return m;
}

}  // namespace ls
