#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/gfx/GlApi.h"

namespace ls {

class Mesh;

// A mesh of the library on the GPU: its vertices and indices, and a vertex array whose
// per-instance attributes read the renderer's shared instance buffer at a per-draw offset
// (GL 3.3 and WebGL2 have no base-instance draws, so the attributes are re-pointed instead).
class GpuMesh {
public:
    GpuMesh(const GlApi& gl, const Mesh& mesh);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Binds the vertex array with instance attributes starting at `firstInstance` of `buffer`.
    void Bind(GLuint instanceBuffer, size_t firstInstance) const;
    void Draw(int instanceCount) const;
    int indexCount() const { return indexCount_; }
    bool hasWindows() const { return hasWindows_; }
    // A sphere round the mesh in its own space, with room for a figure's swinging limbs.
    const Vec3& boundsCentre() const { return boundsCentre_; }
    float boundsRadius() const { return boundsRadius_; }
    // Roads, pavements and other ground pieces: drawn after everything standing on them, so
    // the depth test spares the pixels that buildings and figures cover.
    bool flat() const { return flat_; }

private:
    const GlApi& gl_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    int indexCount_ = 0;
    bool hasWindows_ = false;
    bool flat_ = false;
    Vec3 boundsCentre_{0.0f};
    float boundsRadius_ = 0.0f;
};

}  // namespace ls
