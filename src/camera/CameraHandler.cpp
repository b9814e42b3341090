#include "camera/CameraHandler.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

namespace ls {

LS_CLASS(CameraHandler) {
    c.Field("PanSpeed", &CameraHandler::PanSpeed);
    c.Field("ZoomSpeedTouch", &CameraHandler::ZoomSpeedTouch);
    c.Field("ZoomSpeedMouse", &CameraHandler::ZoomSpeedMouse);
    c.Field("BoundsX", &CameraHandler::BoundsX);
    c.Field("BoundsZ", &CameraHandler::BoundsZ);
    c.Field("ZoomBounds", &CameraHandler::ZoomBounds);
    c.Field("cam", &CameraHandler::cam);
    c.Field("lastPanPosition", &CameraHandler::lastPanPosition);
    c.Field("panFingerId", &CameraHandler::panFingerId);
    c.Field("wasZoomingLastFrame", &CameraHandler::wasZoomingLastFrame);
    c.Field("lastZoomPositions", &CameraHandler::lastZoomPositions);
    c.Field("mouse", &CameraHandler::mouse);
}

namespace {

// Where a screen ray meets the ground plane (y = 0), if it does in front of the camera.
bool GroundPoint(const Camera& camera, const Vec2& pixel, Vec3& out) {
    const Ray ray = camera.ScreenPointToRay(pixel);
    if (std::fabs(ray.direction.y) < 1e-6f) return false;
    const float t = -ray.origin.y / ray.direction.y;
    if (!(t > 0.0f) || !std::isfinite(t)) return false;
    out = ray.origin + ray.direction * t;
    return true;
}

}  // namespace

bool CameraHandler::UseTouch(const Scene& scene) {
#ifdef __EMSCRIPTEN__
    (void)scene;
    return false;
#else
    // Only while fingers are down: a desktop with a touch screen (or a touch pad that reports
    // fingers) still has its mouse and wheel, which would otherwise never pan or zoom.
    return scene.input().touchSupported() && scene.input().touchCount() > 0;
#endif
}

void CameraHandler::Update() {
    if (UseTouch(scene())) {
        HandleTouch();
    } else {
        // A pinch ends when the fingers leave; the next one starts by recording again.
        wasZoomingLastFrame = false;
        HandleMouse();
    }
}

void CameraHandler::HandleTouch() {
    const Input& in = scene().input();
    if (in.touchCount() == 2) {
        const Vec2 p0 = in.GetTouch(0).position;
        const Vec2 p1 = in.GetTouch(1).position;
        if (wasZoomingLastFrame) {
            const float offset = glm::length(p0 - p1) - glm::length(lastZoomPositions[0] - lastZoomPositions[1]);
            ZoomCamera(offset, ZoomSpeedTouch);
        } else {
            wasZoomingLastFrame = true;
        }
        lastZoomPositions = {p0, p1};
        return;
    }
    wasZoomingLastFrame = false;
    if (in.touchCount() != 1) return;
    const Touch& t = in.GetTouch(0);
    if (t.phase == TouchPhase::Began) {
        lastPanPosition = Vec3(t.position, 0.0f);
        panFingerId = t.fingerId;
        pressOnInterface_ = UiSystem::Of(scene()).IsPointerOverUI();
    } else if (t.fingerId == panFingerId && t.phase == TouchPhase::Moved && !pressOnInterface_) {
        PanCamera(Vec3(t.position, 0.0f));
    }
}

void CameraHandler::HandleMouse() {
    const Input& in = scene().input();
    if (in.GetMouseButtonDown()) {
        lastPanPosition = Vec3(in.mousePosition(), 0.0f);
        pressOnInterface_ = UiSystem::Of(scene()).IsPointerOverUI();
    } else if (in.GetMouseButton() && !pressOnInterface_) {
        PanCamera(Vec3(in.mousePosition(), 0.0f));
    }
    ZoomCamera(in.scrollWheel(), ZoomSpeedMouse);
}

void CameraHandler::GroundAxes(const GameObject& object, Vec3& right, Vec3& forward) {
    Vec3 r = object.right();
    r.y = 0.0f;
    if (glm::length(r) < 1e-4f) {
        // Rolled on its side: the heading comes from where it looks (or, looking straight down,
        // from its top, which is the screen's up).
        Vec3 f = object.forward();
        f.y = 0.0f;
        if (glm::length(f) < 1e-4f) f = Vec3(object.up().x, 0.0f, object.up().z);
        if (glm::length(f) < 1e-4f) f = math::kForward;
        f = glm::normalize(f);
        r = Vec3(f.z, 0.0f, -f.x);
    }
    right = glm::normalize(r);
    forward = glm::cross(right, math::kUp);
}

Vec2 CameraHandler::PanOffset(const Vec3& delta, const Vec3& from) const {
    if (delta.x == 0.0f && delta.y == 0.0f) return Vec2(0.0f);
    Vec3 right, forward;
    GroundAxes(gameObject(), right, forward);
    const Camera* camera = cam.get();
    Vec3 a, b;
    // `from` is where the pointer is now; `from + delta` where it was. The ground distance
    // between the two is what keeps the grabbed ground point under the pointer.
    if (camera && GroundPoint(*camera, Vec2(from + delta), a) && GroundPoint(*camera, Vec2(from), b)) {
        const Vec3 move = a - b;
        return Vec2(glm::dot(move, right), glm::dot(move, forward)) / kGrabPanSpeed;
    }
    // No ground under one of the points (a camera looking at the horizon): the view's size at
    // the camera's height above the ground stands in for it.
    float perPixel = 0.05f;
    if (camera) {
        const float h = std::max(std::fabs(camera->gameObject().position().y), 1.0f);
        const float screenH = static_cast<float>(std::max(scene().screenHeight(), 1));
        perPixel = camera->orthographic ? 2.0f * camera->orthographicSize / screenH
                                        : 2.0f * h * std::tan(glm::radians(camera->fieldOfView) * 0.5f) / screenH;
    }
    return Vec2(delta.x, delta.y) * perPixel / kGrabPanSpeed;
}

void CameraHandler::PanCamera(const Vec3& newPanPosition) {
    const Vec3 delta = lastPanPosition - newPanPosition;
    const Vec2 offset = PanOffset(delta, newPanPosition);
    GameObject& o = gameObject();
    Vec3 right, forward;
    GroundAxes(o, right, forward);
    // Along the object's own axes, laid on the ground: its height never changes by a pan.
    Vec3 p = o.position() + right * (offset.x * PanSpeed) + forward * (offset.y * PanSpeed);
    // Max before min, so an inverted pair settles on its min rather than flickering.
    p.x = std::max(std::min(p.x, BoundsX[1]), BoundsX[0]);
    p.z = std::max(std::min(p.z, BoundsZ[1]), BoundsZ[0]);
    if (std::isfinite(p.x) && std::isfinite(p.z)) o.SetPosition(p);
    lastPanPosition = newPanPosition;
}

void CameraHandler::ZoomCamera(float offset, float speed) {
    if (offset == 0.0f) return;
    Camera* camera = cam.get();
    if (!camera) return;
    const float v = camera->fieldOfView - offset * speed;
    camera->fieldOfView = std::max(std::min(v, ZoomBounds[1]), ZoomBounds[0]);
}

}  // namespace ls
