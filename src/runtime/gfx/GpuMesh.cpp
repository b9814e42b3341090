/*
 * Uploads a mesh once into static vertex and index buffers and draws it with instancing. The
 * constructor also derives the bounds and flags from the vertices and records the per-vertex
 * layout in a vertex array. For a draw, Bind must come first, since it points the per-instance
 * attributes at a range of the shared buffer, and Draw relies on that binding.
 */
#include "runtime/gfx/GpuMesh.h"

#include <algorithm>
#include <cstdint>

#include "runtime/gfx/DrawInstance.h"
#include "runtime/mesh/Mesh.h"

namespace ls {
namespace {

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

}  // namespace

GpuMesh::GpuMesh(const GlApi& gl, const Mesh& mesh) : gl_(gl) {
    indexCount_ = static_cast<int>(mesh.indices.size());
    if (!mesh.vertices.empty()) {
        const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
        boundsCentre_ = (lo + hi) * 0.5f;
        // Half the box diagonal plus 15 percent: a 2 by 1 by 2 box has diagonal 3, so the radius
        // is 1.5 * 1.15 = 1.725.
        boundsRadius_ = glm::length(hi - lo) * 0.5f * 1.15f;
        // A 10 by 0.1 by 10 slab passes, since 0.1 < 0.5 and 10 > 0.4; a unit cube fails both
        // tests.
        flat_ = hi.y - lo.y < 0.5f && std::max(hi.x - lo.x, hi.z - lo.z) > 4.0f * (hi.y - lo.y);
    }
    for (const auto& v : mesh.vertices)
        if (static_cast<ColorSlot>(static_cast<int>(v.slot)) == ColorSlot::Window) hasWindows_ = true;
    gl.GenVertexArrays(1, &vao_);
    gl.BindVertexArray(vao_);
    gl.GenBuffers(1, &vbo_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                  GL_STATIC_DRAW);
    gl.GenBuffers(1, &ibo_);
    // The vertex array records this binding, so it must still be bound here.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
                  GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, color)));
    gl.EnableVertexAttribArray(3);
    gl.VertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, slot)));
    // Attributes 4 to 11 step once per instance; their pointers wait for Bind, as the offset
    // changes per draw.
    for (GLuint a = 4; a < 12; ++a) {
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribDivisor(a, 1);
    }
    gl.BindVertexArray(0);
}

GpuMesh::~GpuMesh() {
    gl_.DeleteBuffers(1, &vbo_);
    gl_.DeleteBuffers(1, &ibo_);
    gl_.DeleteVertexArrays(1, &vao_);
}

void GpuMesh::Bind(GLuint instanceBuffer, size_t firstInstance) const {
    gl_.BindVertexArray(vao_);
    // VertexAttribPointer captures the buffer bound here, so this must precede the loop.
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    const size_t base = firstInstance * sizeof(DrawInstance);
    for (GLuint i = 0; i < 8; ++i)
        gl_.VertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + i * sizeof(Vec4)));
}

void GpuMesh::Draw(int instanceCount) const {
    gl_.DrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, instanceCount);
}

}  // namespace ls
