#include "runtime/gfx/ParticleBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// A strip along `along` (half length) of `halfWidth`, turned about its axis to face the camera.
QuadInstance Strip(const ParticleBuilder::View& v, const Vec3& at, const Vec3& along, float halfWidth, QuadPicture picture,
                   const Vec4& color) {
    Vec3 side = glm::cross(along, v.cameraPosition - at);
    const float len = glm::length(side);
    side = len > 1e-6f ? side / len : v.cameraRight;
    QuadInstance q;
    q.centre = Vec4(at, static_cast<float>(picture));
    q.axisU = Vec4(side * halfWidth, 0.0f);
    q.axisV = Vec4(along, 0.0f);
    q.color = color;
    return q;
}

float Square(float x) { return x * x; }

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
            // A flash, fire balls flung out that swell, rise and cool from white-yellow to deep red,
            // sparks, and dark smoke that rises out of the fire and outlives it.
            const float radius = std::max(e.radius, 0.1f);
            const float burst = 1.0f - Square(1.0f - std::min(u * 3.0f, 1.0f));  // fast out, then hanging
            if (room()) {
                blend.push_back(Flat(origin + Vec3(0, 0.05f, 0), radius * (0.6f + 0.6f * burst), QuadPicture::SoftDot,
                                     Vec4(0.04f, 0.03f, 0.02f, 0.55f * (1.0f - u))));
                ++used;
            }
            // Smoke first, so that the fire burns in front of it.
            const int puffs = 14;
            for (int i = 0; i < puffs && room(); ++i) {
                const auto k = static_cast<uint32_t>(i + 100);
                const float start = 0.06f + 0.22f * Noise(seed, k, 0);
                if (u < start) continue;
                const float a = (u - start) / (1.0f - start);
                const float yaw = Noise(seed, k, 1) * 2.0f * math::kPi;
                const float out = radius * (0.2f + 0.5f * Noise(seed, k, 2)) * (0.5f + 0.5f * a);
                const Vec3 at = origin + Vec3(std::sin(yaw) * out, radius * (0.4f + 1.6f * a) + a * a * radius, std::cos(yaw) * out);
                const float shade = 0.08f + 0.1f * Noise(seed, k, 3) + 0.14f * a;
                const float alpha = std::min(a * 5.0f, 1.0f) * std::min(1.0f, 1.6f * (1.0f - a));
                blend.push_back(Billboard(view, at, radius * (0.4f + 0.5f * a), QuadPicture::Puff, Vec4(Vec3(shade), alpha)));
                ++used;
            }
            const int balls = 20;
            for (int i = 0; i < balls && room(); ++i) {
                const auto k = static_cast<uint32_t>(i);
                const float life = 0.3f + 0.35f * Noise(seed, k, 4);
                if (u >= life) continue;
                // Some balls burn hotter than others, so the fire is not one flat colour.
                const float a = std::clamp(u / life + (Noise(seed, k, 5) - 0.5f) * 0.3f, 0.0f, 1.0f);
                const float yaw = Noise(seed, k, 0) * 2.0f * math::kPi;
                const float pitch = Noise(seed, k, 1) * 1.1f + 0.15f;
                const Vec3 dir(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
                const float reach = radius * (0.25f + 0.5f * Noise(seed, k, 2));
                const Vec3 at = origin + dir * (reach * burst) + Vec3(0, a * radius * 0.5f, 0);
                // White-yellow, orange, then a dull red that fades.
                const Vec3 hot = a < 0.4f ? math::Lerp(Vec3(1.0f, 0.92f, 0.6f), Vec3(1.0f, 0.55f, 0.15f), a / 0.4f)
                                          : math::Lerp(Vec3(1.0f, 0.55f, 0.15f), Vec3(0.55f, 0.12f, 0.04f), (a - 0.4f) / 0.6f);
                const float size = radius * (0.28f + 0.2f * Noise(seed, k, 3)) * (0.5f + 0.7f * burst);
                blend.push_back(Billboard(view, at, size, QuadPicture::Fire, Vec4(hot * tint, std::min(1.0f, 2.5f * (1.0f - u / life)))));
                ++used;
            }
            // The first instant: a white flash over the burst and a glow that lights the air.
            if (u < 0.15f && room()) {
                const float f = 1.0f - u / 0.15f;
                glow.push_back(Billboard(view, origin + Vec3(0, radius * 0.35f, 0), radius * (0.7f + 0.6f * (1.0f - f)), QuadPicture::Flash,
                                         Vec4(1.0f, 0.9f, 0.7f, f * f)));
                ++used;
            }
            if (u < 0.45f && room()) {
                glow.push_back(Billboard(view, origin + Vec3(0, radius * 0.4f, 0), radius * 1.3f, QuadPicture::SoftDot,
                                         Vec4(Vec3(1.0f, 0.55f, 0.2f) * tint, 0.5f * (1.0f - u / 0.45f))));
                ++used;
            }
            const int sparks = 12;
            for (int i = 0; i < sparks && room(); ++i) {
                const auto k = static_cast<uint32_t>(i + 200);
                const float life = 0.2f + 0.15f * Noise(seed, k, 0);
                if (u >= life) continue;
                const float a = u / life;
                const float yaw = Noise(seed, k, 1) * 2.0f * math::kPi;
                const float pitch = Noise(seed, k, 2) * 1.2f + 0.2f;
                const Vec3 dir(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
                const Vec3 at = origin + dir * (radius * (0.3f + 1.7f * a)) - Vec3(0, a * a * radius * 0.6f, 0);
                glow.push_back(Strip(view, at, dir * (radius * 0.18f), radius * 0.03f, QuadPicture::Streak,
                                     Vec4(1.0f, 0.8f, 0.45f, 1.0f - a)));
                ++used;
            }
            break;
        }
        case ParticleKind::muzzleFlash: {
            // From the tactical camera a real flash would be a pixel: it keeps a size the eye
            // catches, growing with distance.
            const Vec3 fwd = o.forward();
            const float s = std::max(e.size, 0.009f * glm::length(origin - view.cameraPosition));
            const float a = Square(std::max(0.0f, 1.0f - u));
            if (room()) {
                glow.push_back(Billboard(view, origin + fwd * (s * 0.5f), s * 0.7f, QuadPicture::Flash, Vec4(1.0f, 0.92f, 0.6f, a)));
                ++used;
            }
            if (room()) {
                // A tongue of fire along the barrel, turned to face the camera.
                glow.push_back(Strip(view, origin + fwd * (s * 1.1f), fwd * s, s * 0.3f, QuadPicture::SoftDot, Vec4(1.0f, 0.7f, 0.3f, a)));
                ++used;
            }
            if (room()) {
                glow.push_back(Billboard(view, origin + fwd * (s * 0.6f), s * 1.8f, QuadPicture::SoftDot, Vec4(1.0f, 0.75f, 0.4f, 0.35f * a)));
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
            // Each puff lives `life` seconds: it fades in at the source, swells, rises, drifts
            // with the wind and thins out. A one-shot plume stops making puffs a life before its
            // end, so it has cleared when the effect stops.
            const float life = 3.0f;
            const float rate = std::max(e.rate, 0.0f);
            const int count = std::clamp(static_cast<int>(rate * life), 0, budget - used);
            const float lastBirth = e.loop ? std::numeric_limits<float>::max() : std::max(duration - life, duration * 0.5f);
            const float size = std::max(e.size, 0.1f);
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<uint32_t>(i);
                const float offset = static_cast<float>(i) / std::max(rate, 1e-3f);
                // A looping plume has always been burning; a one-shot one starts empty.
                if (!e.loop && t < offset) continue;
                const float age = std::fmod(t - offset + life * 64.0f, life);
                if (t - age > lastBirth) continue;
                const float a = age / life;
                const Vec3 drift((Noise(seed, k, 0) - 0.5f) * size * a + 0.6f * age, age * 1.2f * size,
                                 (Noise(seed, k, 1) - 0.5f) * size * a + 0.25f * age);
                const float alpha = 0.7f * std::min(a * 6.0f, 1.0f) * (1.0f - a) * e.color.w;
                const float shade = 0.7f + 0.3f * Noise(seed, k, 2) + 0.25f * a;
                blend.push_back(Billboard(view, origin + drift, size * (0.35f + 0.9f * a), QuadPicture::Puff, Vec4(tint * shade, alpha)));
                ++used;
            }
            break;
        }
        case ParticleKind::ring: {
            // The zone on the ground: a faint floor, the ring, and beads running round its edge
            // so it reads as alive. It floats just above the kerbs, which would hide a ring that
            // crosses a pavement.
            const float radius = std::max(e.radius, 0.1f);
            const float lift = 0.2f;
            if (room()) {
                blend.push_back(Flat(origin + Vec3(0, lift, 0), radius, QuadPicture::Circle, Vec4(tint, e.color.w * 0.12f)));
                ++used;
            }
            if (room()) {
                blend.push_back(Flat(origin + Vec3(0, lift + 0.01f, 0), radius, QuadPicture::Ring, e.color));
                ++used;
            }
            const float bead = std::max(e.size, 0.05f);
            const int count = std::clamp(static_cast<int>(2.0f * math::kPi * radius / (bead * 3.0f)), 0, std::min(256, budget - used));
            for (int i = 0; i < count; ++i) {
                const float a = 2.0f * math::kPi * (static_cast<float>(i) / static_cast<float>(count)) + t * 0.5f;
                const Vec3 at = origin + Vec3(std::sin(a) * radius * 0.9f, lift + 0.02f, std::cos(a) * radius * 0.9f);
                glow.push_back(Flat(at, bead, QuadPicture::SoftDot, Vec4(tint, e.color.w)));
                ++used;
            }
            break;
        }
    }
    return used;
}

}  // namespace ls
