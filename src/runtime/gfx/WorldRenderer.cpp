#include "runtime/gfx/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/anim/Animator.h"
#include "runtime/gfx/RenderTarget.h"
#include "runtime/gfx/ShaderSources.h"
#include "runtime/gfx/SpritePictures.h"
#include "runtime/mesh/FigureImpostor.h"
#include "runtime/render/Camera.h"
#include "runtime/render/FigureDetail.h"
#include "runtime/render/LineDisplay.h"
#include "runtime/render/Light.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/PointLight.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/scene/Scene.h"

namespace ls {
namespace {

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

// Two pixels at 1080p with the camera's 50 degree field of view, per metre of distance.
constexpr float kMinLineWidthPerMetre = 0.0017f;

Vec3 Flatten(const Vec3& v, const Vec3& fallback) {
    const Vec3 f(v.x, 0.0f, v.z);
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : fallback;
}

float Luminance(const Vec3& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// How far the daylight has gone, 0 at noon to 1 by night, from how much light the sun (by its
// height) and the sky still give.
float Night(const Vec3& sunColor, const Vec3& sunDirection, const Vec3& ambient) {
    const float daylight = Luminance(sunColor) * std::max(-sunDirection.y, 0.0f) * 0.8f + Luminance(ambient);
    return std::clamp((0.7f - daylight) / 0.4f, 0.0f, 1.0f);
}

// Windows and lamps light up as the daylight goes: a warm glow that is nothing at noon and full
// by night.
Vec3 NightGlow(float night) { return Vec3(1.0f, 0.8f, 0.48f) * (0.85f * night); }

// Where the view looks on the ground (rain falls around it; point lights nearest it win ties).
Vec3 GroundFocus(const Vec3& position, const Vec3& forward) {
    Vec3 focus = position;
    if (forward.y < -0.05f) focus = position + forward * (-position.y / forward.y);
    focus.y = 0.0f;
    return focus;
}

}  // namespace

WorldRenderer::WorldRenderer(const GlApi& gl) : gl_(gl), shadowMap_(gl), impostors_(gl) {}

WorldRenderer::~WorldRenderer() {
    coarseMeshes_.clear();
    gpuMeshes_.clear();
    if (instanceBuffer_) gl_.DeleteBuffers(1, &instanceBuffer_);
    if (quadBuffer_) gl_.DeleteBuffers(1, &quadBuffer_);
    if (quadVao_) gl_.DeleteVertexArrays(1, &quadVao_);
}

bool WorldRenderer::Init(std::string& why) {
    const char* header = ShaderProgram::kDesktopHeader;
    for (int variant = 0; variant < ShaderSources::kWorldVariants; ++variant)
        if (!world_[variant].Build(gl_, ShaderSources::WorldHeader(variant).c_str(), ShaderSources::kWorldVertex,
                                   ShaderSources::kWorldFragment, "world", why))
            return false;
    if (!shadow_.Build(gl_, header, ShaderSources::kShadowVertex, ShaderSources::kShadowFragment, "shadow", why)) return false;
    if (!quad_.Build(gl_, header, ShaderSources::kQuadVertex, ShaderSources::kQuadFragment, "quad", why)) return false;
    if (!impostors_.Init(library_, why)) return false;
    gl_.GenBuffers(1, &instanceBuffer_);
    gl_.GenBuffers(1, &quadBuffer_);
    gl_.GenVertexArrays(1, &quadVao_);
    gl_.BindVertexArray(quadVao_);
    for (GLuint a = 0; a < 4; ++a) {
        gl_.EnableVertexAttribArray(a);
        gl_.VertexAttribDivisor(a, 1);
    }
    gl_.BindVertexArray(0);
    return true;
}

const GpuMesh* WorldRenderer::Upload(const std::string& name, Scene& scene) {
    auto it = gpuMeshes_.find(name);
    if (it != gpuMeshes_.end()) return it->second.get();
    const Mesh* mesh = library_.Find(name);
    if (!mesh) {
        if (unknownMeshes_.insert(name).second) scene.log().Warning("MeshRenderer.mesh: no mesh named \"" + name + "\"");
        gpuMeshes_[name] = nullptr;
        return nullptr;
    }
    auto gpu = std::make_unique<GpuMesh>(gl_, *mesh);
    const GpuMesh* raw = gpu.get();
    gpuMeshes_[name] = std::move(gpu);
    if (const Mesh* far = library_.Find(name + "_coarse")) {
        coarseMeshes_.push_back(std::make_unique<GpuMesh>(gl_, *far));
        coarseOf_[raw] = coarseMeshes_.back().get();
    }
    if (const int row = impostors_.RowOf(name); row >= 0) impostorRowOf_[raw] = row;
    return raw;
}

void WorldRenderer::CollectMeshes(Scene& scene, const Frustum& view, const Frustum* shadowVolume, const FigureDetail& detail,
                                  const Vec3& cameraPosition, FrameStats& stats) {
    for (auto& b : batches_) {
        b.visible.clear();
        b.casters.clear();
    }
    impostors_.Clear();
    const float time = static_cast<float>(scene.time().time);
    // Renderers of one mesh mostly come in runs (a crowd's figures, a street's tiles): the last
    // name's mesh is kept, so most need a name compare, not a lookup.
    AssetName lastName;
    const GpuMesh* lastMesh = nullptr;
    // The frame's renderers into a list kept from frame to frame (no new list a frame).
    renderers_.clear();
    scene.ForEachOfClass(ClassRegistry::Of(typeid(MeshRenderer)), false,
                         [&](Behaviour* b) { renderers_.push_back(static_cast<MeshRenderer*>(b)); });
    for (MeshRenderer* r : renderers_) {
        if (!r->isActiveAndEnabled() || r->mesh.empty()) continue;
        if (lastName.empty() || !(r->mesh == lastName)) {
            lastName = r->mesh;
            lastMesh = Upload(r->mesh, scene);
        }
        const GpuMesh* mesh = lastMesh;
        if (!mesh) continue;
        const GameObject& o = r->gameObject();
        DrawInstance d;
        d.model = o.localToWorld();
        // What neither the camera nor the sun's shadow volume holds costs nothing further.
        const Vec3 centre = Vec3(d.model * Vec4(mesh->boundsCentre(), 1.0f));
        const auto squared = [&](int c) { return glm::dot(Vec3(d.model[c]), Vec3(d.model[c])); };
        const float radius = mesh->boundsRadius() * std::sqrt(std::max({squared(0), squared(1), squared(2)}));
        const bool seen = view.Touches(centre, radius);
        const bool casts = r->castShadows && shadowVolume && shadowVolume->Touches(centre, radius);
        if (!seen && !casts) {
            ++stats.culled;
            continue;
        }
        // Far figures share their coarse variant's batch: one more draw per such mesh, not per figure.
        const GpuMesh* drawn = mesh;
        if (!coarseOf_.empty() && detail.Coarse(centre)) {
            if (const auto far = coarseOf_.find(mesh); far != coarseOf_.end()) drawn = far->second;
        }
        auto& index = batchIndex_[r->castShadows ? 1 : 0];
        auto found = index.find(drawn);
        if (found == index.end()) {
            found = index.emplace(drawn, batches_.size()).first;
            batches_.push_back(Batch{drawn, r->castShadows, {}, {}, 0, 0});
        }
        const Material* m0 = r->MaterialAt(0);
        const Material* m1 = r->materials.size() > 1 ? r->MaterialAt(1) : nullptr;
        const Vec4 white(1.0f);
        d.colorA = (m0 ? m0->color : white) * r->color;
        d.colorB = (m1 ? m1->color : (m0 ? m0->color2 : white)) * r->color;
        d.colorA.w = 0.0f;  // nothing lifts it unless it walks
        // The glow comes from the first material that has one (windows, lamps, markers).
        const Material* glowing = nullptr;
        for (size_t s = 0; s < std::max<size_t>(r->materials.size(), 1) && !glowing; ++s) {
            const Material* m = r->MaterialAt(s);
            if (m && m->emissionStrength > 0.0f) glowing = m;
        }
        if (glowing) d.emission = Vec4(Vec3(glowing->emissionColor) * glowing->emissionStrength, mesh->hasWindows() ? 0.0f : 1.0f);
        // Figures walk: the stride grows with the animator's speed; the phase is offset per
        // object so a crowd does not march in step.
        const auto row = impostorRowOf_.find(mesh);
        const bool picture = seen && row != impostorRowOf_.end() && detail.Impostor(centre, o.id());
        float swing = 0.0f;
        if (r->mesh.text().compare(0, 6, "figure") == 0) {
            if (const Animator* a = o.GetComponentInParent<Animator>()) {
                static const NameId kVelocity = Names::Intern("Velocity");
                const float v = std::abs(a->GetFloat(kVelocity));
                if (v > 0.05f) {
                    const float amount = std::clamp(v / 2.5f, 0.3f, 1.0f);
                    const float phase = time * (5.0f + 4.0f * amount) + static_cast<float>(o.id() % 97) * 1.7f;
                    swing = std::sin(std::fmod(phase, 2.0f * math::kPi)) * amount;
                    // Arms swing a little less far than legs (a picture only needs the stride's frame).
                    if (casts || !picture) {
                        const float arm = swing * 0.55f, leg = swing * 0.65f;
                        d.walk = Vec4(std::sin(arm), std::cos(arm), std::sin(leg), std::cos(leg));
                    }
                    d.colorA.w = std::abs(swing) * 0.05f;
                }
            }
        }
        d.colorB.w = r->receiveShadows ? 1.0f : 0.0f;
        Batch& batch = batches_[found->second];
        if (casts) batch.casters.push_back(d);
        if (!seen) continue;
        if (picture) {
            // Far enough to be a picture: the coarse figure still casts its shadow.
            ImpostorInstance p;
            const Vec3 forward(d.model[2]), feet(d.model[3]);
            const float heading = std::atan2(forward.x, forward.z), scale = glm::length(Vec3(d.model[1]));
            // The side and height the camera sees the figure from, as the quad's shader aims it.
            const Vec3 toward = feet + Vec3(0.0f, 0.9f * scale, 0.0f) - cameraPosition;
            const float distance = glm::length(toward);
            int view = 0, elevation = 0;
            FigureImpostor::CellFor(distance > 1e-4f ? toward / distance : Vec3(0.0f, -1.0f, 0.0f), heading, view, elevation);
            const int cellRow = row->second + elevation * FigureImpostor::kFrames + FigureImpostor::FrameFor(swing);
            p.place = Vec4(feet, heading);
            p.colorA = Vec4(Vec3(d.colorA), scale);
            p.colorB = Vec4(Vec3(d.colorB), static_cast<float>(cellRow));
            p.emission = Vec4(d.emission.w > 0.5f ? Vec3(d.emission) : Vec3(0.0f), static_cast<float>(view));
            p.cell = impostors_.Bounds(cellRow, view);
            impostors_.Add(p);
            ++stats.impostors;
            continue;
        }
        if (drawn != mesh) ++stats.coarse;
        batch.visible.push_back(d);
    }
}

void WorldRenderer::UploadInstances(const Vec3& cameraPosition) {
    allInstances_.clear();
    for (auto& b : batches_) {
        b.firstVisible = allInstances_.size();
        if (b.mesh->flat() || b.visible.size() < 2) {
            allInstances_.insert(allInstances_.end(), b.visible.begin(), b.visible.end());
        } else {
            // Nearest first: a tower in front hides the ones behind it before they are shaded.
            nearFirst_.clear();
            for (size_t i = 0; i < b.visible.size(); ++i) {
                const Vec3 d = Vec3(b.visible[i].model[3]) - cameraPosition;
                nearFirst_.emplace_back(glm::dot(d, d), static_cast<uint32_t>(i));
            }
            std::sort(nearFirst_.begin(), nearFirst_.end());
            for (const auto& [distance, i] : nearFirst_) allInstances_.push_back(b.visible[i]);
        }
        b.firstCaster = allInstances_.size();
        allInstances_.insert(allInstances_.end(), b.casters.begin(), b.casters.end());
    }
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = allInstances_.size() * sizeof(DrawInstance);
    if (allInstances_.size() > instanceCapacity_) instanceCapacity_ = std::max(allInstances_.size(), instanceCapacity_ * 2);
    // A fresh store each frame: writing into the one the last frame's draws may still read would
    // make the driver wait for them.
    if (instanceCapacity_)
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(DrawInstance)), nullptr, GL_STREAM_DRAW);
    if (bytes) gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), allInstances_.data());
}

int WorldRenderer::PickPointLights(Scene& scene, const Frustum& view, const Vec3& focus) {
    const auto& picked = pointLights_.Pick(scene.FindAll<PointLight>(), view, focus);
    const int n = static_cast<int>(picked.size());
    for (int i = 0; i < n; ++i) {
        pointPositions_[i] = Vec4(picked[static_cast<size_t>(i)].position, picked[static_cast<size_t>(i)].range);
        pointColors_[i] = Vec4(picked[static_cast<size_t>(i)].color, 1.0f);
    }
    return n;
}

void WorldRenderer::DrawBatches(bool shadowPass, bool ground, FrameStats& stats) {
    if (drawOrder_.size() != batches_.size()) {
        drawOrder_.resize(batches_.size());
        for (size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = i;
        // A software rasteriser pays for every shaded pixel: the ground goes last, where the
        // depth test already knows what stands on it.
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                         [&](size_t a, size_t b) { return !batches_[a].mesh->flat() && batches_[b].mesh->flat(); });
    }
    for (const size_t i : drawOrder_) {
        const Batch& b = batches_[i];
        if (b.mesh->flat() != ground) continue;
        const std::vector<DrawInstance>& list = shadowPass ? b.casters : b.visible;
        if (list.empty()) continue;
        b.mesh->Bind(instanceBuffer_, shadowPass ? b.firstCaster : b.firstVisible);
        const int n = static_cast<int>(list.size());
        b.mesh->Draw(n);
        ++stats.drawCalls;
        if (!shadowPass) {
            stats.instances += n;
            stats.triangles += static_cast<int64_t>(n) * (b.mesh->indexCount() / 3);
        }
    }
    gl_.BindVertexArray(0);
}

QuadPicture WorldRenderer::PictureFor(const std::string& sprite, Scene& scene) {
    if (const auto picture = SpritePicture(sprite)) return *picture;
    if (unknownSprites_.insert(sprite).second)
        scene.log().Warning("SpriteRenderer.sprite: no picture named \"" + sprite + "\"; drawing a plain quad");
    return QuadPicture::Solid;
}

void WorldRenderer::CollectQuads(Scene& scene, const View& view, int particleBudget, FrameStats& stats) {
    blendQuads_.clear();
    glowQuads_.clear();
    for (SpriteRenderer* s : scene.FindAll<SpriteRenderer>()) {
        if (!s->isActiveAndEnabled()) continue;
        const GameObject& o = s->gameObject();
        const Vec3 scale = o.lossyScale();
        QuadInstance q;
        q.color = s->color;
        Vec3 centre = o.position();
        switch (s->facing) {
            case SpriteFacing::ground: {
                // Decals lie a few centimetres up so they never fight the ground for depth.
                const Vec3 right = Flatten(o.right(), Vec3(1, 0, 0));
                const Vec3 fwd(-right.z, 0.0f, right.x);
                centre.y += 0.03f;
                q.axisU = Vec4(right * (s->size.x * 0.5f * scale.x), 0.0f);
                // A picture's top (+v) lies towards the object's forward, as for "object" facing
                // on an object laid flat by a quarter turn about x.
                q.axisV = Vec4(fwd * (s->size.y * 0.5f * scale.z), 0.0f);
                break;
            }
            case SpriteFacing::camera:
                q.axisU = Vec4(view.right * (s->size.x * 0.5f * scale.x), 0.0f);
                q.axisV = Vec4(view.up * (s->size.y * 0.5f * scale.y), 0.0f);
                break;
            case SpriteFacing::object:
                q.axisU = Vec4(o.right() * (s->size.x * 0.5f * scale.x), 0.0f);
                q.axisV = Vec4(o.up() * (s->size.y * 0.5f * scale.y), 0.0f);
                break;
        }
        q.centre = Vec4(centre, static_cast<float>(PictureFor(s->sprite, scene)));
        blendQuads_.push_back(q);
    }
    for (LineDisplay* l : scene.FindAll<LineDisplay>()) {
        if (!l->isActiveAndEnabled()) continue;
        const Vec3 a = l->StartPoint(), b = l->EndPoint();
        const Vec3 mid = (a + b) * 0.5f;
        Vec3 side = glm::cross(b - a, view.position - mid);
        if (glm::length(side) < 1e-6f) continue;
        // From the tactical camera a 10 cm aiming line is under a pixel and shimmers away: keep
        // it about two pixels wide at 1080p (its nearer end decides, so a long line does not
        // fatten at the far end).
        const float nearest = std::min(glm::length(a - view.position), glm::length(b - view.position));
        const QuadPicture picture = PictureFor(l->sprite, scene);
        // A picture fades out towards the strip's sides, so it needs a wider strip to show as wide.
        const float minimum = kMinLineWidthPerMetre * nearest * (picture == QuadPicture::Solid ? 1.0f : 2.0f);
        side = glm::normalize(side) * (std::max(l->width, minimum) * 0.5f);
        QuadInstance q;
        q.centre = Vec4(mid, static_cast<float>(picture));
        q.axisU = Vec4(side, 0.0f);
        q.axisV = Vec4((b - a) * 0.5f, 0.0f);
        q.color = l->color;
        blendQuads_.push_back(q);
    }
    ParticleBuilder::View pv;
    pv.cameraPosition = view.position;
    pv.cameraRight = view.right;
    pv.cameraUp = view.up;
    // Rain falls around the ground point the camera looks at.
    pv.focus = GroundFocus(view.position, view.forward);
    int budget = particleBudget;
    for (ParticleEffect* p : scene.FindAll<ParticleEffect>()) {
        if (!p->isActiveAndEnabled()) continue;
        budget -= ParticleBuilder::Build(*p, pv, static_cast<uint32_t>(p->gameObject().id()), budget, blendQuads_, glowQuads_);
        if (budget <= 0) break;
    }
    stats.quads = static_cast<int>(blendQuads_.size() + glowQuads_.size());
}

void WorldRenderer::DrawQuads(const std::vector<QuadInstance>& quads, size_t first, FrameStats& stats) {
    if (quads.empty()) return;
    gl_.BindVertexArray(quadVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(QuadInstance));
    for (GLuint i = 0; i < 4; ++i)
        gl_.VertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, stride, Offset(first * sizeof(QuadInstance) + i * sizeof(Vec4)));
    gl_.DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(quads.size()));
    ++stats.drawCalls;
    gl_.BindVertexArray(0);
}

void WorldRenderer::Render(Scene& scene, const RenderTarget& target, FrameStats& stats) {
    const QualityLevel quality = QualitySettings::Of(scene).current();
    const RenderSettings* settings = scene.system<RenderSettings>();
    const RenderSettings defaults;
    const RenderSettings& env = settings ? *settings : defaults;
    Camera* camera = Camera::Main(scene);

    target.BindWorld();
    gl_.DepthMask(GL_TRUE);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Vec4 clear = camera ? camera->backgroundColor : Vec4(0.08f, 0.08f, 0.09f, 1.0f);
    if (camera && camera->skyAmbientGain > 0.0f) {
        const Vec3 light = glm::min(Vec3(1.0f), Vec3(env.ambientColor) * (env.ambientIntensity * camera->skyAmbientGain));
        clear = Vec4(Vec3(clear) * light, 1.0f);
    }
    // In fog the far distance is all fog: a sky of another colour would cut the city out.
    if (env.fog && env.fogDensity > 0.0f) clear = env.fogColor;
    gl_.ClearColor(clear.x, clear.y, clear.z, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera) return;

    View view;
    const float aspect = static_cast<float>(target.width()) / static_cast<float>(std::max(target.height(), 1));
    view.view = camera->ViewMatrix();
    view.projection = camera->ProjectionMatrix(aspect);
    view.viewProjection = view.projection * view.view;
    const GameObject& co = camera->gameObject();
    view.position = co.position();
    view.right = co.right();
    view.up = co.up();
    view.forward = co.forward();
    view.farPlane = camera->farClipPlane;

    const Light* sun = Light::Main(scene);
    const Vec3 sunDirection = sun ? sun->direction() : glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
    const Vec3 sunColor = sun ? Vec3(sun->color) * sun->intensity : Vec3(0.0f);
    const bool shadows = sun && sun->shadows && quality.shadows && sun->shadowStrength > 0.0f && quality.shadowMapSize > 0;
    Mat4 lightViewProjection(1.0f);
    stats.shadowMapSize = 0;
    if (shadows) {
        shadowMap_.Ensure(quality.shadowMapSize);
        lightViewProjection = ShadowMap::FitLight(sunDirection, view.viewProjection, view.farPlane, 90.0f, shadowMap_.size());
    } else {
        shadowMap_.Ensure(0);
    }
    const Frustum viewVolume(view.viewProjection);
    const Frustum shadowVolume(lightViewProjection);
    CollectMeshes(scene, viewVolume, shadows ? &shadowVolume : nullptr, FigureDetail(quality, view.position), view.position, stats);
    UploadInstances(view.position);

    if (shadows) {
        shadowMap_.Bind();
        gl_.Enable(GL_DEPTH_TEST);
        gl_.DepthFunc(GL_LEQUAL);
        gl_.Disable(GL_CULL_FACE);
        gl_.Disable(GL_BLEND);
        gl_.Enable(GL_POLYGON_OFFSET_FILL);
        gl_.PolygonOffset(2.0f, 4.0f);
        shadow_.Use();
        shadow_.Set("uLightViewProjection", lightViewProjection);
        DrawBatches(true, false, stats);
        DrawBatches(true, true, stats);
        gl_.Disable(GL_POLYGON_OFFSET_FILL);
        stats.shadowMapSize = shadowMap_.size();
        target.BindWorld();
    }

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Disable(GL_BLEND);
    // The camera's view matrix mirrors z, so faces that point at the camera wind clockwise on
    // screen.
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    gl_.FrontFace(GL_CW);
    const Vec3 ambient = Vec3(env.ambientColor) * env.ambientIntensity;
    const float night = Night(sunColor, sunDirection, ambient);
    const int pointCount = PickPointLights(scene, viewVolume, GroundFocus(view.position, view.forward));
    stats.pointLights = pointCount;
    const bool fog = env.fog && env.fogDensity > 0.0f;
    // The shaders leave out what this frame does not have.
    const int variant = (shadows ? ShaderSources::kShadows : 0) | (pointCount > 0 ? ShaderSources::kPointLights : 0) |
                        (fog ? ShaderSources::kFog : 0);
    // The full figures and their pictures take the same light.
    auto light = [&](const ShaderProgram& program) {
        program.Use();
        program.Set("uViewProjection", view.viewProjection);
        program.Set("uLightViewProjection", lightViewProjection);
        program.Set("uSunDirection", sunDirection);
        program.Set("uSunColor", sunColor);
        program.Set("uAmbient", ambient);
        program.Set("uPointCount", pointCount);
        if (pointCount > 0) {
            program.Set("uPointPosition", pointPositions_, pointCount);
            program.Set("uPointColor", pointColors_, pointCount);
        }
        // By day the eye is used to the sun: the same flash adds less, so a firefight at noon
        // does not bleach the street, while at night it lights it up.
        program.Set("uPointGain", 0.45f + 0.55f * night);
        program.Set("uCameraPosition", view.position);
        program.Set("uFogDensity", fog ? env.fogDensity : 0.0f);
        program.Set("uFogColor", Vec3(env.fogColor));
        program.Set("uShadowStrength", shadows ? sun->shadowStrength : 0.0f);
        program.Set("uShadowTexel", Vec2(1.0f / static_cast<float>(std::max(shadowMap_.size(), 1))));
        program.Set("uShadowMap", 0);
    };
    const ShaderProgram& world = world_[variant];
    light(world);
    world.Set("uNightGlow", NightGlow(night));
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, shadows ? shadowMap_.texture() : 0);
    DrawBatches(false, false, stats);
    if (impostors_.size() > 0) {
        // Pictures after what stands in front of them and before the ground they hide.
        gl_.Disable(GL_CULL_FACE);
        light(impostors_.program(variant));
        stats.drawCalls += impostors_.Draw();
        stats.instances += static_cast<int64_t>(impostors_.size());
        stats.triangles += 2 * static_cast<int64_t>(impostors_.size());
        gl_.Enable(GL_CULL_FACE);
        world.Use();
    }
    DrawBatches(false, true, stats);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.FrontFace(GL_CCW);
    gl_.Disable(GL_CULL_FACE);

    CollectQuads(scene, view, quality.particleBudget, stats);
    if (!blendQuads_.empty() || !glowQuads_.empty()) {
        const size_t count = blendQuads_.size() + glowQuads_.size();
        gl_.BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
        if (count > quadCapacity_) {
            quadCapacity_ = std::max(count, quadCapacity_ * 2);
            gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity_ * sizeof(QuadInstance)), nullptr, GL_STREAM_DRAW);
        }
        gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(blendQuads_.size() * sizeof(QuadInstance)), blendQuads_.data());
        gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(blendQuads_.size() * sizeof(QuadInstance)),
                          static_cast<GLsizeiptr>(glowQuads_.size() * sizeof(QuadInstance)), glowQuads_.data());
        quad_.Use();
        quad_.Set("uViewProjection", view.viewProjection);
        quad_.Set("uCameraPosition", view.position);
        quad_.Set("uFogDensity", env.fog ? env.fogDensity : 0.0f);
        quad_.Set("uFogColor", Vec3(env.fogColor));
        gl_.Enable(GL_BLEND);
        gl_.DepthMask(GL_FALSE);
        gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawQuads(blendQuads_, 0, stats);
        gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        DrawQuads(glowQuads_, blendQuads_.size(), stats);
        gl_.DepthMask(GL_TRUE);
        gl_.Disable(GL_BLEND);
    }
    gl_.Disable(GL_DEPTH_TEST);
}

}  // namespace ls
