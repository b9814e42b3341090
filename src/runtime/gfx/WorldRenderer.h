#pragma once
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/gfx/DrawInstance.h"
#include "runtime/gfx/FrameStats.h"
#include "runtime/gfx/Frustum.h"
#include "runtime/gfx/GlApi.h"
#include "runtime/gfx/GpuMesh.h"
#include "runtime/gfx/ImpostorBatch.h"
#include "runtime/gfx/ParticleBuilder.h"
#include "runtime/gfx/PointLightPicker.h"
#include "runtime/gfx/ShaderProgram.h"
#include "runtime/gfx/ShaderSources.h"
#include "runtime/gfx/ShadowMap.h"
#include "runtime/mesh/MeshLibrary.h"

namespace ls {

class Camera;
class FigureDetail;
class MeshRenderer;
class Scene;
class RenderTarget;

// Draws the world from the main camera: every visible MeshRenderer grouped by mesh into one
// instanced draw each (so thousands of figures cost a handful of calls), the sun's shadow map,
// ambient light, the brightest few point lights and fog, then sprites, decals, lines and particles as two instanced quad draws.
// Far figures draw as their coarse variant, in batches of their own; the farthest, on the quality
// levels that ask for it, as pictures: one more instanced draw of camera-facing quads.
class WorldRenderer {
public:
    explicit WorldRenderer(const GlApi& gl);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Compiles the shaders; false with the reason.
    bool Init(std::string& why);
    // Draws into `target` (its world framebuffer is bound here).
    void Render(Scene& scene, const RenderTarget& target, FrameStats& stats);
    const MeshLibrary& meshes() const { return library_; }

private:
    struct Batch {
        const GpuMesh* mesh = nullptr;
        bool castShadows = true;
        std::vector<DrawInstance> visible;  // inside the camera's view
        std::vector<DrawInstance> casters;  // inside the sun's shadow volume
        size_t firstVisible = 0, firstCaster = 0;  // in the shared instance buffer
    };
    struct View {
        Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
        Vec3 position{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
        float farPlane = 1000.0f;
    };

    const GpuMesh* Upload(const std::string& name, Scene& scene);
    // `shadowVolume` null: nothing casts shadows this frame.
    void CollectMeshes(Scene& scene, const Frustum& view, const Frustum* shadowVolume, const FigureDetail& detail,
                       const Vec3& cameraPosition, FrameStats& stats);
    QuadPicture PictureFor(const std::string& sprite, Scene& scene);
    void CollectQuads(Scene& scene, const View& view, int particleBudget, FrameStats& stats);
    void UploadInstances(const Vec3& cameraPosition);
    // Picks this frame's point lights into pointPositions_ and pointColors_; returns how many.
    int PickPointLights(Scene& scene, const Frustum& view, const Vec3& focus);
    // `ground`: the flat pieces (drawn last) rather than what stands on them.
    void DrawBatches(bool shadowPass, bool ground, FrameStats& stats);
    void DrawQuads(const std::vector<QuadInstance>& quads, size_t first, FrameStats& stats);

    const GlApi& gl_;
    MeshLibrary library_;
    ShaderProgram world_[ShaderSources::kWorldVariants];  // by ShaderSources::WorldHeader's bits
    ShaderProgram shadow_, quad_;
    ShadowMap shadowMap_;
    PointLightPicker pointLights_;
    Vec4 pointPositions_[PointLightPicker::kMaxLights]{}, pointColors_[PointLightPicker::kMaxLights]{};
    std::unordered_map<std::string, std::unique_ptr<GpuMesh>> gpuMeshes_;
    // A mesh's far variant ("<name>_coarse" in the library), for figures beyond the quality
    // level's detail distance.
    std::vector<std::unique_ptr<GpuMesh>> coarseMeshes_;
    std::unordered_map<const GpuMesh*, const GpuMesh*> coarseOf_;
    // A figure mesh's first row in the pictures' atlas.
    std::unordered_map<const GpuMesh*, int> impostorRowOf_;
    ImpostorBatch impostors_;
    std::set<std::string> unknownMeshes_;  // reported once each
    std::set<std::string> unknownSprites_;  // reported once each
    std::unordered_map<const GpuMesh*, size_t> batchIndex_[2];  // [castShadows]
    std::vector<MeshRenderer*> renderers_;  // this frame's
    std::vector<Batch> batches_;
    std::vector<size_t> drawOrder_;  // into batches_: standing meshes first, the ground last
    std::vector<DrawInstance> allInstances_;
    std::vector<std::pair<float, uint32_t>> nearFirst_;  // squared distance, index into a batch
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<QuadInstance> blendQuads_, glowQuads_;
    GLuint quadVao_ = 0, quadBuffer_ = 0;
    size_t quadCapacity_ = 0;
};

}  // namespace ls
