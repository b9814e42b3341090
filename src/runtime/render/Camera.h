#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/render/ScreenRay.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

class Scene;

// A view into the world from its object: it looks along the object's +z, with +y up and +x to
// the screen's right. Screen points are pixels with the origin at the bottom-left corner, y up,
// over scene.screenWidth() x scene.screenHeight() (1920 x 1080 headless); their z is the
// distance from the camera along its viewing axis, in world units.
//
// Renderer: draw the world from Camera::Main(scene) with ViewMatrix() and
// ProjectionMatrix(aspect), clear to backgroundColor. Several active cameras draw in ascending
// `depth` (the higher one on top); the game uses one.
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;     // vertical, degrees (perspective)
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units (orthographic)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // 0 clears to backgroundColor as it is. Above 0 backgroundColor is the daylight sky and the
    // scene's ambient light dims it per channel, min(1, gain x ambient), so a night sky is dark.
    float skyAmbientGain = 0.0f;
    float depth = 0.0f;

    // The first active camera on an object tagged "MainCamera", else the first active camera.
    static Camera* Main(Scene& scene);

    // Width over height of the screen this camera draws to.
    float aspect() const;
    // The ray through a pixel, starting on the near plane.
    Ray ScreenPointToRay(const Vec2& pixel) const;
    // (x px, y px, distance along the viewing axis); a point behind the camera has a negative z.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The world point at pixel (x, y) and distance z along the viewing axis.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    // OpenGL conventions: eye space looks down -z (so the view matrix mirrors the world's z
    // through the camera, which also flips the handedness), clip z in [-1, 1].
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ProjectionMatrix() const { return ProjectionMatrix(aspect()); }

private:
    // Half extents of the view at distance 1 (perspective) or absolute (orthographic).
    Vec2 HalfExtents() const;
};

}  // namespace ls
