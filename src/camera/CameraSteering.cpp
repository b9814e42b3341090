#include "camera/CameraSteering.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraHandler.h"
#include "camera/CameraMapBounds.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

namespace ls {

LS_CLASS(CameraSteering) {
    c.Field("cam", &CameraSteering::cam);
    c.Field("KeySpeed", &CameraSteering::KeySpeed);
    c.Field("EdgeSpeed", &CameraSteering::EdgeSpeed);
    c.Field("EdgeWidth", &CameraSteering::EdgeWidth);
    c.Field("TurnSpeed", &CameraSteering::TurnSpeed);
    c.Field("Heading", &CameraSteering::Heading);
}

Vec2 CameraSteering::EdgeDirection(const Vec2& pointer, const Vec2& size, float band) {
    Vec2 d(0.0f);
    if (band <= 0.0f) return d;
    for (int i = 0; i < 2; ++i) {
        // A pointer outside the window (a drag that left it) pans no more than one at its edge.
        if (pointer[i] < band) d[i] = -1.0f;
        else if (pointer[i] >= size[i] - band) d[i] = 1.0f;
    }
    return d;
}

void CameraSteering::Update() {
    Scene& s = scene();
    const Input& in = s.input();
    const float dt = s.time().unscaledDeltaTime;
    if (!(dt > 0.0f)) return;

    Vec2 keys(0.0f);
    if (in.GetKey(Key::Left) || in.GetKey(Key::A)) keys.x -= 1.0f;
    if (in.GetKey(Key::Right) || in.GetKey(Key::D)) keys.x += 1.0f;
    if (in.GetKey(Key::Up) || in.GetKey(Key::W)) keys.y += 1.0f;
    if (in.GetKey(Key::Down) || in.GetKey(Key::S)) keys.y -= 1.0f;
    // Both of a pair held cancel out; a diagonal is no faster than a straight pan.
    if (glm::length(keys) > 1.0f) keys = glm::normalize(keys);

    Vec2 edge(0.0f);
    // Not while a finger or the mouse button is down: that is a drag, or a tap on the roster
    // near the screen's edge.
    // Nor over the interface: the pause menu's shade covers the screen's edges too.
    const bool pointerFree = in.mouseInside() && !in.GetMouseButton() && in.touchCount() == 0 &&
                             !UiSystem::Of(scene()).IsPointerOverUI();
    if (pointerFree) {
        const Vec2 size(static_cast<float>(s.screenWidth()), static_cast<float>(s.screenHeight()));
        edge = EdgeDirection(in.mousePosition(), size, EdgeWidth * size.y / 1080.0f);
        if (glm::length(edge) > 1.0f) edge = glm::normalize(edge);
    }

    float turn = 0.0f;
    if (in.GetKey(Key::E)) turn += 1.0f;
    if (in.GetKey(Key::Q)) turn -= 1.0f;

    const Vec2 pan = keys * (KeySpeed * dt) + edge * (EdgeSpeed * dt);
    if (pan != Vec2(0.0f)) Pan(pan);
    if (turn != 0.0f) Turn(turn * TurnSpeed * dt);
}

float CameraSteering::ViewSpan() const {
    const Camera* c = cam.get();
    if (!c) return 0.0f;
    float distance = std::max(c->gameObject().position().y, 1.0f);
    if (const auto* bounds = GetComponent<CameraMapBounds>()) {
        Vec3 centre;
        if (bounds->ViewCentre(centre)) distance = glm::distance(centre, c->gameObject().position());
    }
    if (c->orthographic) return 2.0f * c->orthographicSize;
    return 2.0f * distance * std::tan(glm::radians(c->fieldOfView) * 0.5f);
}

void CameraSteering::Pan(const Vec2& offset) {
    Vec3 right, forward;
    CameraHandler::GroundAxes(gameObject(), right, forward);
    const float span = ViewSpan();
    const Vec3 move = (right * offset.x + forward * offset.y) * span;
    if (!std::isfinite(move.x) || !std::isfinite(move.z)) return;
    gameObject().SetPosition(gameObject().position() + move);
    KeepInside();
}

void CameraSteering::Turn(float degrees) {
    if (!std::isfinite(degrees) || degrees == 0.0f) return;
    GameObject& o = gameObject();
    Vec3 pivot = o.position();
    if (const auto* bounds = GetComponent<CameraMapBounds>()) {
        Vec3 centre;
        if (bounds->ViewCentre(centre)) pivot = Vec3(centre.x, o.position().y, centre.z);
    }
    // Positive yaw turns +z towards +x.
    const Quat q = glm::angleAxis(glm::radians(degrees), math::kUp);
    const Vec3 arm = o.position() - pivot;
    o.SetPosition(pivot + q * arm);
    o.SetRotation(glm::normalize(q * o.rotation()));
    Heading = std::fmod(Heading + degrees, 360.0f);
    KeepInside();
}

void CameraSteering::KeepInside() {
    if (auto* bounds = GetComponent<CameraMapBounds>(); bounds && bounds->fitted()) {
        bounds->KeepInside();
        return;
    }
    // Without a fitted map the handler's own bounds hold.
    if (const auto* h = GetComponent<CameraHandler>()) {
        Vec3 p = gameObject().position();
        p.x = std::max(std::min(p.x, h->BoundsX[1]), h->BoundsX[0]);
        p.z = std::max(std::min(p.z, h->BoundsZ[1]), h->BoundsZ[0]);
        gameObject().SetPosition(p);
    }
}

}  // namespace ls
