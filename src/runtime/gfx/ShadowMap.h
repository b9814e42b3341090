#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/gfx/GlApi.h"

namespace ls {

// The sun's depth map: a square depth texture sampled with hardware comparison, and the light's
// view-projection fitted around what the camera sees.
class ShadowMap {
public:
    explicit ShadowMap(const GlApi& gl) : gl_(gl) {}
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // (Re)creates the texture at `size` texels a side; 0 frees it.
    void Ensure(int size);
    int size() const { return size_; }
    GLuint texture() const { return texture_; }
    void Bind() const;  // as the draw target, cleared

    // A light-space box around the camera's view up to `distance` from it, with room above and
    // below for tall casters; snapped to whole texels so shadows do not crawl as the view pans.
    static Mat4 FitLight(const Vec3& sunDirection, const Mat4& cameraViewProjection, float cameraFar, float distance,
                         int mapSize);

private:
    const GlApi& gl_;
    int size_ = 0;
    GLuint texture_ = 0, fbo_ = 0;
};

}  // namespace ls
