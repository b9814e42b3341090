#include "runtime/gfx/ParticleBuilder.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/ParticleEffect.h"
#include "runtime/scene/GameObject.h"

namespace ls {
namespace {

// A repeatable number in [0, 1) for particle i of an effect.
float Noise(uint32_t seed, uint32_t i, uint32_t channel) {
    uint32_t x = seed * 0x9E3779B9U ^ (i * 0x85EBCA6BU) ^ (channel * 0xC2B2AE35U);
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFFU) / 16777216.0f;
}

QuadInstance Billboard(const ParticleBuilder::View& v, const Vec3& at, float halfSize, QuadPicture picture, const Vec4& color) {
    QuadInstance q;
    q.centre = Vec4(at, static_cast<float>(picture));
    q.axisU = Vec4(v.cameraRight * halfSize, 0.0f);
    q.axisV = Vec4(v.cameraUp * halfSize, 0.0f);
    q.color = color;
    return q;
}

QuadInstance Flat(const Vec3& at, float halfSize, QuadPicture picture, const Vec4& color) {
    QuadInstance q;
    q.centre = Vec4(at, static_cast<float>(picture));
    q.axisU = Vec4(halfSize, 0.0f, 0.0f, 0.0f);
    q.axisV = Vec4(0.0f, 0.0f, halfSize, 0.0f);
    q.color = color;
    return q;
}

}  // namespace

int ParticleBuilder::Build(const ParticleEffect& e, const View& view, uint32_t seed, int budget, std::vector<QuadInstance>& blend,
                           std::vector<QuadInstance>& glow) {
    if (budget <= 0 || !e.isPlaying()) return 0;
    const GameObject& o = e.gameObject();
    const Vec3 origin = o.position();
    const float duration = std::max(e.duration, 1e-3f);
    const float t = std::max(e.time, 0.0f);
    const float u = e.loop ? std::fmod(t, duration) / duration : std::clamp(t / duration, 0.0f, 1.0f);
    const Vec3 tint(e.color);
    int used = 0;
    auto room = [&] { return used < budget; };

    switch (e.kind) {
        case ParticleKind::explosion: {
            // A white-hot core, fire balls flung out and slowing, then grey smoke left behind.
            const float radius = std::max(e.radius, 0.1f);
            const float grow = 1.0f - (1.0f - u) * (1.0f - u);
            if (room()) {
                glow.push_back(Billboard(view, origin + Vec3(0, radius * 0.3f, 0), radius * (0.6f + 0.8f * grow), QuadPicture::Flash,
                                         Vec4(1.0f, 0.9f, 0.6f, std::max(0.0f, 1.0f - u * 2.5f))));
                ++used;
            }
            if (room()) {
                blend.push_back(Flat(origin + Vec3(0, 0.05f, 0), radius * (0.5f + grow), QuadPicture::SoftDot,
                                     Vec4(0.05f, 0.04f, 0.03f, 0.6f * (1.0f - u))));
                ++used;
            }
            const int count = 48;
            for (int i = 0; i < count && room(); ++i) {
                const auto k = static_cast<uint32_t>(i);
                const float yaw = Noise(seed, k, 0) * 2.0f * math::kPi;
                const float pitch = Noise(seed, k, 1) * 1.2f + 0.1f;
                const Vec3 dir(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
                const float reach = radius * (0.4f + 0.6f * Noise(seed, k, 2));
                const Vec3 at = origin + dir * (reach * grow) + Vec3(0, u * radius * 0.4f, 0);
                const bool fire = i % 3 != 0;
                if (fire) {
                    const Vec3 hot = math::Lerp(Vec3(1.0f, 0.85f, 0.4f), tint * Vec3(1.0f, 0.45f, 0.15f), u);
                    glow.push_back(Billboard(view, at, radius * 0.22f * (1.0f - 0.5f * u), QuadPicture::SoftDot,
                                             Vec4(hot, std::max(0.0f, 1.0f - u * 1.3f))));
                } else {
                    blend.push_back(Billboard(view, at, radius * (0.15f + 0.35f * u), QuadPicture::SoftDot,
                                              Vec4(0.3f, 0.29f, 0.28f, 0.7f * (1.0f - u))));
                }
                ++used;
            }
            break;
        }
        case ParticleKind::muzzleFlash: {
            const Vec3 fwd = o.forward();
            const float s = std::max(e.size, 0.05f);
            const float a = std::max(0.0f, 1.0f - u);
            if (room()) {
                glow.push_back(Billboard(view, origin + fwd * (s * 0.6f), s * 0.6f, QuadPicture::Flash, Vec4(1.0f, 0.9f, 0.5f, a)));
                ++used;
            }
            if (room()) {
                // A short tongue of fire along the barrel, turned to face the camera.
                QuadInstance q;
                const Vec3 side = glm::cross(fwd, glm::normalize(view.cameraPosition - origin));
                q.centre = Vec4(origin + fwd * (s * 1.2f), static_cast<float>(QuadPicture::SoftDot));
                q.axisU = Vec4(fwd * (s * 1.0f), 0.0f);
                q.axisV = Vec4((glm::length(side) > 1e-4f ? glm::normalize(side) : view.cameraUp) * (s * 0.25f), 0.0f);
                q.color = Vec4(1.0f, 0.75f, 0.35f, a);
                glow.push_back(q);
                ++used;
            }
            break;
        }
        case ParticleKind::rain: {
            // Drops live one fall long; `rate` per second means rate drops in the air at once.
            const float fall = 18.0f, height = 22.0f;
            const int count = std::clamp(static_cast<int>(e.rate), 0, budget - used);
            const float radius = std::max(e.radius, 1.0f);
            const Vec3 streak(0.0f, 0.45f * std::max(e.size, 0.2f), 0.0f);
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<uint32_t>(i);
                const float x = (Noise(seed, k, 0) * 2.0f - 1.0f) * radius, z = (Noise(seed, k, 1) * 2.0f - 1.0f) * radius;
                const float y = height - std::fmod(t * fall + Noise(seed, k, 2) * height, height);
                const Vec3 at = view.focus + Vec3(x, y, z);
                // Seen from the tactical camera tens of metres up, a drop's real size is far
                // below a pixel: streaks keep a couple of pixels' width and grow with distance
                // (the fall during a frame, as the eye sees it), so the rain still reads.
                const float distance = glm::length(at - view.cameraPosition);
                QuadInstance q;
                q.centre = Vec4(at, static_cast<float>(QuadPicture::Streak));
                q.axisU = Vec4(view.cameraRight * std::max(0.025f, 0.0016f * distance), 0.0f);
                q.axisV = Vec4(streak * std::max(1.0f, 0.03f * distance), 0.0f);
                q.color = Vec4(tint * Vec3(0.75f, 0.8f, 0.9f), 0.9f * e.color.w);
                blend.push_back(q);
                ++used;
            }
            break;
        }
        case ParticleKind::smoke: {
            const float life = 3.0f;
            const float rate = std::max(e.rate, 0.0f);
            const int count = std::clamp(static_cast<int>(rate * life), 0, budget - used);
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<uint32_t>(i);
                const float age = std::fmod(t + static_cast<float>(i) / std::max(rate, 1e-3f), life);
                const float a = age / life;
                const Vec3 drift((Noise(seed, k, 0) - 0.5f) * 1.5f * a, age * 1.1f, (Noise(seed, k, 1) - 0.5f) * 1.5f * a);
                blend.push_back(Billboard(view, origin + drift, std::max(e.size, 0.1f) * (0.4f + a), QuadPicture::SoftDot,
                                          Vec4(tint * 0.55f, 0.55f * (1.0f - a) * e.color.w)));
                ++used;
            }
            break;
        }
        case ParticleKind::ring: {
            // The zone on the ground, with beads running round its edge so it reads as alive.
            const float radius = std::max(e.radius, 0.1f);
            if (room()) {
                blend.push_back(Flat(origin + Vec3(0, 0.06f, 0), radius, QuadPicture::Ring, e.color));
                ++used;
            }
            const float bead = std::max(e.size, 0.05f);
            const int count = std::clamp(static_cast<int>(2.0f * math::kPi * radius / (bead * 3.0f)), 0, std::min(256, budget - used));
            for (int i = 0; i < count; ++i) {
                const float a = 2.0f * math::kPi * (static_cast<float>(i) / static_cast<float>(count)) + t * 0.5f;
                const Vec3 at = origin + Vec3(std::sin(a) * radius * 0.9f, 0.08f, std::cos(a) * radius * 0.9f);
                glow.push_back(Flat(at, bead, QuadPicture::SoftDot, Vec4(tint, e.color.w)));
                ++used;
            }
            break;
        }
    }
    return used;
}

}  // namespace ls
