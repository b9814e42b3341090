#pragma once
#include <array>
#include <cstdint>

#include "runtime/core/MathUtil.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

// Pans its own object with a one-finger or mouse drag inside fixed bounds, and zooms the field
// of view of `cam` with a pinch or the scroll wheel.
class CameraHandler : public Behaviour {
public:
    float PanSpeed = 20.0f;
    float ZoomSpeedTouch = 0.1f;
    float ZoomSpeedMouse = 0.5f;
    std::array<float, 2> BoundsX{-10.0f, 5.0f};
    std::array<float, 2> BoundsZ{-18.0f, -4.0f};
    std::array<float, 2> ZoomBounds{10.0f, 85.0f};
    Ref<Camera> cam;
    Vec3 lastPanPosition{0.0f};
    int32_t panFingerId = 0;
    bool wasZoomingLastFrame = false;
    std::array<Vec2, 2> lastZoomPositions{Vec2(0.0f), Vec2(0.0f)};
    ObjectRef mouse;

    void Update() override;

    void HandleTouch();
    void HandleMouse();
    void PanCamera(const Vec3& newPanPosition);
    void ZoomCamera(float offset, float speed);

    // The pan offset for a pixel delta (last minus new pointer position), along the object's
    // ground axes: at the construction speed (kGrabPanSpeed) the ground under the pointer moves
    // with it, whatever the camera's height, tilt and field of view; twice that speed moves the
    // view twice as far.
    Vec2 PanOffset(const Vec3& delta, const Vec3& from) const;

    // The object's right and forward laid flat on the ground (unit length, y 0), so a rig or a
    // camera that is tilted still moves over the map instead of into it.
    static void GroundAxes(const GameObject& object, Vec3& right, Vec3& forward);

    static constexpr float kGrabPanSpeed = 20.0f;

    // Touch while fingers are down on a device that has it, except in the browser, where a
    // mouse is assumed; the mouse and wheel otherwise.
    static bool UseTouch(const Scene& scene);

private:
    // A press that lands on the interface (a roster button, the minimap) belongs to it: dragging
    // on from there must not also drag the map.
    bool pressOnInterface_ = false;
};

}  // namespace ls
