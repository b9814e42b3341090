#include "camera/CameraView.h"

#include "camera/CameraMapBounds.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(CameraView) {
    c.Field("PositionXMax", &CameraView::PositionXMax);
    c.Field("PositionZMax", &CameraView::PositionZMax);
    c.Field("PositionXMin", &CameraView::PositionXMin);
    c.Field("PositionZMin", &CameraView::PositionZMin);
    c.Field("Zoom", &CameraView::Zoom);
    c.Method<&CameraView::SetZoom>("SetZoom");
}

void CameraView::Update() {
    Vec3 p = gameObject().position();
    p.y = Zoom ? kHeightNear : kHeightFar;
    // A new height puts the view's centre nearer or farther ahead of the rig: bounds fitted to
    // the map for the old one would let the view slide off it.
    if (auto* bounds = GetComponent<CameraMapBounds>()) {
        gameObject().SetPosition(p);
        bounds->Refresh();
    }
    // Min tests last: an inverted pair leaves the object at the min.
    if (p.x > PositionXMax) p.x = PositionXMax;
    if (p.x < PositionXMin) p.x = PositionXMin;
    if (p.z > PositionZMax) p.z = PositionZMax;
    if (p.z < PositionZMin) p.z = PositionZMin;
    gameObject().SetPosition(p);
}

void CameraView::SetZoom() { Zoom = !Zoom; }

}  // namespace ls
