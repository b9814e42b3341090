/*
 * Turns a camera object's position, rotation and lens fields into conversions between pixels and
 * world points, and into the matrices for drawing. The pixel conversions share one path: ToNdc
 * maps a pixel to -1..1, HalfExtents scales that to the view's size, and the object's rotation and
 * position carry it into the world; WorldToScreenPoint runs the same path backwards. Nothing is
 * cached, so a changed field or screen size counts from the next call.
 */
#include "runtime/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Camera) {
    c.Field("fieldOfView", &Camera::fieldOfView);
    c.Field("orthographic", &Camera::orthographic);
    c.Field("orthographicSize", &Camera::orthographicSize);
    c.Field("nearClipPlane", &Camera::nearClipPlane);
    c.Field("farClipPlane", &Camera::farClipPlane);
    c.Field("backgroundColor", &Camera::backgroundColor);
    c.Field("skyAmbientGain", &Camera::skyAmbientGain);
    c.Field("depth", &Camera::depth);
}

Camera* Camera::Main(Scene& scene) {
    static const NameId kMainCamera = Names::Intern("MainCamera");
    Camera* found = nullptr;
    scene.ForEachWithTag(kMainCamera, [&](GameObject* o) {
        // The callback cannot end the walk, so later tagged objects are skipped here to keep the
        // first match.
        if (found) return;
        for (const auto& b : o->components()) {
            auto* cam = dynamic_cast<Camera*>(b.get());
            if (cam && cam->enabled()) {
                found = cam;
                return;
            }
        }
    });
    if (found) return found;
    for (Camera* cam : scene.FindAll<Camera>())
        if (cam->enabled()) return cam;
    return nullptr;
}

float Camera::aspect() const {
    const Scene& s = scene();
    return s.screenHeight() > 0 ? static_cast<float>(s.screenWidth()) / static_cast<float>(s.screenHeight()) : 1.0f;
}

Vec2 Camera::HalfExtents() const {
    const float a = aspect();
    if (orthographic) return {orthographicSize * a, orthographicSize};
    // At 60 degrees t is tan(30) = 0.577, so a 16:9 screen gives about (1.026, 0.577).
    const float t = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    return {t * a, t};
}

namespace {
// Pixel to -1..1 across the screen.
Vec2 ToNdc(const Vec2& px, const Scene& s) {
    // At least 1, so a screen without size does not divide by zero. On a 1920 wide screen x = 480
    // gives -0.5.
    const float w = static_cast<float>(std::max(1, s.screenWidth()));
    const float h = static_cast<float>(std::max(1, s.screenHeight()));
    return {px.x / w * 2.0f - 1.0f, px.y / h * 2.0f - 1.0f};
}
}  // namespace

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
    const GameObject& o = gameObject();
    const Vec2 n = ToNdc(pixel, scene());
    const Vec2 e = HalfExtents();
    Ray r;
    if (orthographic) {
        r.origin = o.position() + o.rotation() * Vec3(n.x * e.x, n.y * e.y, nearClipPlane);
        r.direction = o.forward();
    } else {
        // With z = 1, scaling by nearClipPlane puts the origin on the near plane itself; scaling
        // the normalized direction would fall short of it away from the centre.
        const Vec3 local(n.x * e.x, n.y * e.y, 1.0f);
        r.direction = glm::normalize(o.rotation() * local);
        r.origin = o.position() + o.rotation() * (local * nearClipPlane);
    }
    return r;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const GameObject& o = gameObject();
    const Vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    const Vec2 e = HalfExtents();
    Vec2 n;
    if (orthographic) {
        n = {local.x / e.x, local.y / e.y};
    } else {
        // On the camera's plane the point has no screen position; put it at the centre.
        const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
        // Behind the camera z is negative and mirrors the point through the centre, so callers
        // must check the returned z before using the pixel.
        n = {local.x / (z * e.x), local.y / (z * e.y)};
    }
    const Scene& s = scene();
    return {(n.x + 1.0f) * 0.5f * static_cast<float>(s.screenWidth()), (n.y + 1.0f) * 0.5f * static_cast<float>(s.screenHeight()),
            local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const GameObject& o = gameObject();
    const Vec2 n = ToNdc(Vec2(screen.x, screen.y), scene());
    const Vec2 e = HalfExtents();
    // In perspective the sideways offset grows with distance; screen.z is measured along the
    // viewing axis, not along the ray.
    const Vec3 local = orthographic ? Vec3(n.x * e.x, n.y * e.y, screen.z) : Vec3(n.x * e.x * screen.z, n.y * e.y * screen.z, screen.z);
    return o.position() + o.rotation() * local;
}

Mat4 Camera::ViewMatrix() const {
    const GameObject& o = gameObject();
    const Mat4 world = glm::translate(Mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
    // The mirror comes after the inverse, in camera space: a point 5 units ahead ends up at z =
    // -5. The object's scale is left out.
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float a) const {
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClipPlane, farClipPlane);
    return glm::perspective(fieldOfView * math::kDeg2Rad, a, nearClipPlane, farClipPlane);
}

}  // namespace ls
