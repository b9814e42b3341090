#include "runtime/gfx/ImpostorBatch.h"

#include <algorithm>
#include <cstdint>

#include "runtime/gfx/ShaderSources.h"
#include "runtime/mesh/MeshLibrary.h"

namespace ls {
namespace {

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

constexpr GLuint kAtlasUnit = 1;  // unit 0 holds the shadow map

}  // namespace

const std::vector<std::string>& ImpostorBatch::KindMeshes() {
    // Soldiers are drawn in two pieces that turn on their own (legs and upper body), so they
    // stay meshes; the whole soldier figure has no template.
    static const std::vector<std::string> kinds{"figure", "figure_hazard", "figure_zombie", "figure_sniper"};
    return kinds;
}

ImpostorBatch::ImpostorBatch(const GlApi& gl) : gl_(gl) {}

ImpostorBatch::~ImpostorBatch() {
    if (texture_) gl_.DeleteTextures(1, &texture_);
    if (buffer_) gl_.DeleteBuffers(1, &buffer_);
    if (corners_) gl_.DeleteBuffers(1, &corners_);
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
}

bool ImpostorBatch::Init(const MeshLibrary& library, std::string& why) {
    for (int variant = 0; variant < ShaderSources::kWorldVariants; ++variant)
        if (!programs_[variant].Build(gl_, ShaderSources::WorldHeader(variant).c_str(), ShaderSources::kImpostorVertex,
                                      ShaderSources::kImpostorFragment, "impostor", why))
            return false;
    std::vector<FigureImpostor::Kind> kinds;
    for (const std::string& name : KindMeshes()) kinds.push_back({name, library.Find(name)});
    atlas_ = FigureImpostor::Build(kinds);

    gl_.GenTextures(1, &texture_);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto& levels = atlas_.levels();
    for (size_t l = 0; l < levels.size(); ++l)
        gl_.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, levels[l].width, levels[l].height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       levels[l].rgba.data());
    // Nearest texels of the nearest level: a texel is an index and a normal, never to be blended.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    atlas_.DropTexels();

    const float rows = static_cast<float>(atlas_.kinds() * FigureImpostor::kRowsPerKind);
    Vec4 palette[FigureImpostor::kMaxPalette];
    for (size_t i = 0; i < atlas_.palette().size(); ++i)
        palette[i] = Vec4(atlas_.palette()[i].color, static_cast<float>(atlas_.palette()[i].slot));
    for (const ShaderProgram& program : programs_) {
        program.Use();
        program.Set("uCell", Vec4(FigureImpostor::kCellMetresWide, FigureImpostor::kCellMetresHigh, FigureImpostor::kFeetBelowCentre, 0.8f));
        program.Set("uAtlas", Vec2(static_cast<float>(FigureImpostor::kViews), rows));
        program.Set("uPalette", palette, FigureImpostor::kMaxPalette);
        program.Set("uAtlasTexture", static_cast<int>(kAtlasUnit));
        program.Set("uShadowMap", 0);
    }

    gl_.GenBuffers(1, &buffer_);
    gl_.GenBuffers(1, &corners_);
    gl_.GenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
    // Four corners shared by the quad's two triangles: the vertex shader runs four times a figure.
    static constexpr uint32_t kCorners[6] = {0, 1, 2, 0, 2, 3};
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, corners_);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    const auto stride = static_cast<GLsizei>(sizeof(ImpostorInstance));
    for (GLuint a = 0; a < 5; ++a) {
        gl_.EnableVertexAttribArray(a);
        gl_.VertexAttribDivisor(a, 1);
        gl_.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, Offset(a * sizeof(Vec4)));
    }
    gl_.BindVertexArray(0);
    return true;
}

int ImpostorBatch::RowOf(const std::string& mesh) const {
    const int kind = atlas_.RowOf(mesh);
    return kind < 0 ? -1 : kind * FigureImpostor::kRowsPerKind;
}

int ImpostorBatch::Draw() {
    if (instances_.empty()) return 0;
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    const size_t bytes = instances_.size() * sizeof(ImpostorInstance);
    // A fresh store every frame (the driver hands the old one back once the last frame's draw is
    // done with it) rather than writing into one the GPU may still read.
    capacity_ = std::max(capacity_, instances_.size());
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(ImpostorInstance)), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
    gl_.ActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.BindVertexArray(vao_);
    gl_.DrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(instances_.size()));
    gl_.BindVertexArray(0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    return 1;
}

}  // namespace ls
