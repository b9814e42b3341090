/*
 * On start the marker destroys the other markers of its type and points the listed vehicles at
 * itself. Each frame after that it hands the same vehicle list to WaypointArrivals, and destroys
 * its own object once that call returns true.
 */
#include "command/HammerWaypoint.h"

#include "combat/UnitVehicle.h"
#include "command/UnitController.h"
#include "command/WaypointArrivals.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(HammerWaypoint) {
    c.Field("uc", &HammerWaypoint::uc);
    c.Field("value", &HammerWaypoint::value);
}

void HammerWaypoint::Start() {
    Scene& s = scene();
    uc = s.FindFirst<UnitController>(true);
    // Runs before the controller check, so the newest marker replaces the others even in a level
    // without a UnitController.
    for (HammerWaypoint* other : s.FindAll<HammerWaypoint>(true))
        if (other != this) s.Destroy(&other->gameObject());
    UnitController* units = uc.get();
    if (!units) {
        s.log().Error("HammerWaypoint: the level has no UnitController");
        return;
    }
    // The marker itself, not its position: the vehicles follow it wherever it is.
    for (const ObjectRef& entry : units->Hummers) {
        GameObject* o = entry.get();
        if (UnitVehicle* vehicle = o ? o->GetComponent<UnitVehicle>() : nullptr) vehicle->destination = gameObject().ref();
    }
}

void HammerWaypoint::Update() {
    UnitController* units = uc.get();
    if (!units) return;
    if (WaypointArrivals(units->Hummers, gameObject().position(), kReached, value)) scene().Destroy(&gameObject());
}

}  // namespace ls
