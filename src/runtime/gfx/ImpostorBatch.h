#pragma once
#include <string>
#include <vector>

#include "runtime/gfx/DrawInstance.h"
#include "runtime/gfx/GlApi.h"
#include "runtime/gfx/ShaderProgram.h"
#include "runtime/gfx/ShaderSources.h"
#include "runtime/mesh/FigureImpostor.h"

namespace ls {

class MeshLibrary;

// The far figures of a frame: the atlas of their pictures on the GPU and one instanced draw of
// camera-facing quads, however many there are. The world renderer fills it as it walks the
// scene's renderers and sets the world's light on program() before Draw.
class ImpostorBatch {
public:
    // The figure kinds that have pictures, by the library's mesh names.
    static const std::vector<std::string>& KindMeshes();

    explicit ImpostorBatch(const GlApi& gl);
    ~ImpostorBatch();
    ImpostorBatch(const ImpostorBatch&) = delete;
    ImpostorBatch& operator=(const ImpostorBatch&) = delete;

    // Draws the atlas from the library's figures and compiles the shader; false with the reason.
    bool Init(const MeshLibrary& library, std::string& why);
    // The atlas row of the first frame at the first elevation of the kind drawn with `mesh`, or
    // -1 when it has none.
    int RowOf(const std::string& mesh) const;

    // The part of a cell its figure covers (FigureImpostor::Bounds).
    const Vec4& Bounds(int row, int view) const { return atlas_.Bounds(row, view); }
    void Clear() { instances_.clear(); }
    void Add(const ImpostorInstance& instance) { instances_.push_back(instance); }
    size_t size() const { return instances_.size(); }
    // The shader for a variant of ShaderSources::WorldHeader.
    const ShaderProgram& program(int variant) const { return programs_[variant]; }
    // Uploads this frame's instances and draws them in one call (none: no call). The program is
    // in use (program(variant)) with the view's and the light's uniforms set; the atlas goes on
    // texture unit 1.
    // Returns the draw calls made.
    int Draw();

private:
    const GlApi& gl_;
    FigureImpostor atlas_;
    ShaderProgram programs_[ShaderSources::kWorldVariants];
    GLuint texture_ = 0, vao_ = 0, buffer_ = 0, corners_ = 0;
    size_t capacity_ = 0;
    std::vector<ImpostorInstance> instances_;
};

}  // namespace ls
