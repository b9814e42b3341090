/*
 * A press stores the pointer and the object's position, and while the button is held LeftMouseDrag
 * places the object from those stored values and the present pointer. Update then sets the height
 * and clamps x and z every frame, dragging or not, so the limits also hold against moves made
 * elsewhere.
 */
#include "camera/ViewDrag.h"

#include "command/UnitController.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(ViewDrag) {
    c.Field("hit_position", &ViewDrag::hit_position);
    c.Field("current_position", &ViewDrag::current_position);
    c.Field("camera_position", &ViewDrag::camera_position);
    c.Field("z", &ViewDrag::z);
    c.Field("CameraPositionY", &ViewDrag::CameraPositionY);
    c.Field("PositionXMax", &ViewDrag::PositionXMax);
    c.Field("PositionZMax", &ViewDrag::PositionZMax);
    c.Field("PositionXMin", &ViewDrag::PositionXMin);
    c.Field("PositionZMin", &ViewDrag::PositionZMin);
    c.Field("_UnitController", &ViewDrag::_UnitController);
}

void ViewDrag::Awake() { _UnitController = GetComponent<UnitController>(); }

void ViewDrag::Update() {
    const Input& in = scene().input();
    // Must come before the held branch, which would otherwise drag from the previous press's
    // start.
    if (in.GetMouseButtonDown()) {
        hit_position = Vec3(in.mousePosition(), 0.0f);
        camera_position = gameObject().position();
    }
    if (in.GetMouseButton()) {
        current_position = Vec3(in.mousePosition(), 0.0f);
        LeftMouseDrag();
    }
    Vec3 p = gameObject().position();
    // Any height change from the drag is dropped here. The min tests come last, so an inverted
    // pair gives the min.
    p.y = CameraPositionY;
    if (p.x > PositionXMax) p.x = PositionXMax;
    if (p.x < PositionXMin) p.x = PositionXMin;
    if (p.z > PositionZMax) p.z = PositionZMax;
    if (p.z < PositionZMin) p.z = PositionZMin;
    gameObject().SetPosition(p);
}

void ViewDrag::LeftMouseDrag() {
    Camera* camera = Camera::Main(scene());
    if (!camera) return;
    const float d = camera_position.y;
    // Both screen points get the same depth, the object's height when the drag began, so their
    // difference comes from the pointer's movement alone.
    hit_position.z = d;
    current_position.z = d;
    const Vec3 a = camera->ScreenToWorldPoint(current_position);
    const Vec3 b = camera->ScreenToWorldPoint(hit_position);
    // Subtracting moves the object against the pointer: if the pointer's world point went 3 along
    // x, the object goes to its starting x minus 3.
    gameObject().SetPosition(camera_position - (a - b));
}

}  // namespace ls
