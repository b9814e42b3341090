/*
 * Keeps a depth-only framebuffer and computes the matrix that renders the scene into it from the
 * sun's side. Ensure builds or frees the texture and framebuffer together, and Bind needs a
 * positive size set there first. FitLight is static and touches no GL state, so its mapSize should
 * match the size given to Ensure or the texel snapping will not line up.
 */
#include "runtime/gfx/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace ls {

ShadowMap::~ShadowMap() { Ensure(0); }

void ShadowMap::Ensure(int size) {
    if (size == size_) return;
    if (fbo_) gl_.DeleteFramebuffers(1, &fbo_);
    if (texture_) gl_.DeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = size;
    if (size <= 0) return;
    gl_.GenTextures(1, &texture_);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lookups compare a reference depth with the stored one and return the outcome; with linear
    // filtering the hardware can blend neighbouring outcomes.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl_.GenFramebuffers(1, &fbo_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // There is no colour attachment, so colour drawing and reading are switched off to keep the
    // framebuffer complete.
    const GLenum none = GL_NONE;
    gl_.DrawBuffers(1, &none);
    gl_.ReadBuffer(GL_NONE);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::Bind() const {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl_.Viewport(0, 0, size_, size_);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
}

Mat4 ShadowMap::FitLight(const Vec3& sunDirection, const Mat4& cameraViewProjection, float cameraFar, float distance,
                         int mapSize) {
    const Mat4 inverse = glm::inverse(cameraViewProjection);
    // The share of each near-to-far edge to keep: distance 150 with a far plane of 600 gives 0.25.
    const float reach = cameraFar > 0.0f ? std::clamp(distance / cameraFar, 0.0f, 1.0f) : 1.0f;
    Vec3 corners[8];
    int n = 0;
    for (int y = -1; y <= 1; y += 2)
        for (int x = -1; x <= 1; x += 2) {
            Vec4 nearP = inverse * Vec4(static_cast<float>(x), static_cast<float>(y), -1.0f, 1.0f);
            Vec4 farP = inverse * Vec4(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f);
            const Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
            corners[n++] = a;
            corners[n++] = a + (b - a) * reach;
        }
    Vec3 centre(0.0f);
    for (const Vec3& c : corners) centre += c / 8.0f;
    float radius = 1.0f;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // A bounding sphere keeps its size as the camera turns, and rounding up (41.3 to 42) hides
    // float noise that would alter the texel size.
    radius = std::ceil(radius);

    const Vec3 dir = glm::length(sunDirection) > 1e-6f ? glm::normalize(sunDirection) : Vec3(0, -1, 0);
    // lookAt breaks down when up is parallel to the view direction, so a near-vertical sun uses z.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float margin = 120.0f;  // casters outside the view (tall blocks behind it) still cast
    Mat4 view = glm::lookAt(Vec3(0.0f), dir, up);
    // Snap the centre to whole texels in light space.
    Vec3 lc = Vec3(view * Vec4(centre, 1.0f));
    // Radius 64 on a 2048 map gives 128 / 2048 = 0.0625 units a texel.
    const float texel = 2.0f * radius / static_cast<float>(std::max(mapSize, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // The view looks down -z, hence the negated depth: lc.z = -200 with radius 50 gives near 30
    // and far 370.
    const Mat4 projection = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - radius - margin,
                                       -lc.z + radius + margin);
    return projection * view;
}

}  // namespace ls
