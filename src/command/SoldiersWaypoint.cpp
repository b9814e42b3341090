/*
 * Makes the newest marker the one shared goal of the soldiers. Start removes older markers and
 * hands this one to each soldier in the controller's list; Update then polls WaypointArrivals, and
 * a true answer ends the marker's life.
 */
#include "command/SoldiersWaypoint.h"

#include "combat/UnitPolice.h"
#include "command/UnitController.h"
#include "command/WaypointArrivals.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(SoldiersWaypoint) {
    c.Field("uc", &SoldiersWaypoint::uc);
    c.Field("value", &SoldiersWaypoint::value);
}

void SoldiersWaypoint::Start() {
    Scene& s = scene();
    uc = s.FindFirst<UnitController>(true);
    for (SoldiersWaypoint* other : s.FindAll<SoldiersWaypoint>(true))
        if (other != this) s.Destroy(&other->gameObject());
    UnitController* units = uc.get();
    if (!units) {
        s.log().Error("SoldiersWaypoint: the level has no UnitController");
        return;
    }
    // The marker itself, not its position: the soldiers read where it is when they need to.
    for (const ObjectRef& entry : units->Soldiers) {
        GameObject* o = entry.get();
        UnitPolice* soldier = o ? o->GetComponent<UnitPolice>() : nullptr;
        // An entry whose object is gone, or that has no UnitPolice, is passed over, and the rest
        // still get their orders.
        if (!soldier) continue;
        soldier->SetDestination(&gameObject());
        if (soldier->in_vehicle) soldier->GetOutOfVehicle();
    }
}

void SoldiersWaypoint::Update() {
    UnitController* units = uc.get();
    // Without a controller there is no list to judge, so the marker stays.
    if (!units) return;
    if (WaypointArrivals(units->Soldiers, gameObject().position(), kReached, value)) scene().Destroy(&gameObject());
}

}  // namespace ls
