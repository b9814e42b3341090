#pragma once
#include <array>

#include "runtime/core/MathUtil.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

// Zooms the camera on its own object with a pinch or the scroll wheel: the field of view, or
// the orthographic size for an orthographic camera, within [FOV_Min, FOV_Max].
class CameraZoom : public Behaviour {
public:
    float FOV_Max = 0.0f;
    float FOV_Min = 0.0f;
    float fov = 0.0f;
    Ref<Camera> _camera;
    float ZoomSpeedTouch = 0.1f;
    float ZoomSpeedMouse = 0.5f;
    bool wasZoomingLastFrame = false;
    std::array<Vec2, 2> lastZoomPositions{Vec2(0.0f), Vec2(0.0f)};

    void Awake() override;
    void Update() override;

    void HandleTouch();
    void HandleMouse();
    void ZoomCamera(float offset, float speed);
};

}  // namespace ls
