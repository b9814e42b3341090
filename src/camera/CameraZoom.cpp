/*
 * Each frame reads one source, a two-finger pinch or the scroll wheel, and reduces it to a signed
 * offset for ZoomCamera, the one place that changes the camera. A positive offset, such as fingers
 * moving apart, lowers the view size and so zooms in. A pinch is measured from one frame to the
 * next, so lastZoomPositions holds the fingers' last places and wasZoomingLastFrame tells whether
 * they belong to the present pinch.
 */
#include "camera/CameraZoom.h"

#include <algorithm>

#include "camera/CameraHandler.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(CameraZoom) {
    c.Field("FOV_Max", &CameraZoom::FOV_Max);
    c.Field("FOV_Min", &CameraZoom::FOV_Min);
    c.Field("fov", &CameraZoom::fov);
    c.Field("_camera", &CameraZoom::_camera);
    c.Field("ZoomSpeedTouch", &CameraZoom::ZoomSpeedTouch);
    c.Field("ZoomSpeedMouse", &CameraZoom::ZoomSpeedMouse);
    c.Field("wasZoomingLastFrame", &CameraZoom::wasZoomingLastFrame);
    c.Field("lastZoomPositions", &CameraZoom::lastZoomPositions);
}

void CameraZoom::Awake() {
    _camera = GetComponent<Camera>();
    if (!_camera) scene().log().Error("CameraZoom on \"" + gameObject().name() + "\": the object has no Camera");
}

void CameraZoom::Update() {
    if (CameraHandler::UseTouch(scene())) {
        HandleTouch();
    } else {
        wasZoomingLastFrame = false;
        HandleMouse();
    }
}

void CameraZoom::HandleTouch() {
    const Input& in = scene().input();
    // Ending the pinch on any other finger count makes the next one start from fresh positions,
    // not jump by the distance to old ones.
    if (in.touchCount() != 2) {
        wasZoomingLastFrame = false;
        return;
    }
    const Vec2 p0 = in.GetTouch(0).position;
    const Vec2 p1 = in.GetTouch(1).position;
    // The first frame of a pinch only records the fingers, having nothing to compare with.
    if (wasZoomingLastFrame) {
        ZoomCamera(glm::length(p0 - p1) - glm::length(lastZoomPositions[0] - lastZoomPositions[1]), ZoomSpeedTouch);
    } else {
        wasZoomingLastFrame = true;
    }
    lastZoomPositions = {p0, p1};
}

void CameraZoom::HandleMouse() { ZoomCamera(scene().input().scrollWheel(), ZoomSpeedMouse); }

void CameraZoom::ZoomCamera(float offset, float speed) {
    // No input also means no clamping: a size set outside the range stays until the first real
    // offset.
    if (offset == 0.0f) return;
    Camera* camera = _camera.get();
    if (!camera) return;
    if (camera->orthographic) {
        // Opening a pinch by 20 pixels at speed 0.1 takes 2 off the size. The lower limit is
        // applied last, so FOV_Min wins if the limits are inverted.
        camera->orthographicSize = std::max(std::min(camera->orthographicSize - offset * speed, FOV_Max), FOV_Min);
    } else {
        camera->fieldOfView = std::max(std::min(camera->fieldOfView - offset * speed, FOV_Max), FOV_Min);
    }
}

}  // namespace ls
