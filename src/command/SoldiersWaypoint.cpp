#include "command/SoldiersWaypoint.h"

#include "combat/UnitPolice.h"
#include "command/UnitController.h"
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
        if (!soldier) continue;
        soldier->SetDestination(&gameObject());
        if (soldier->in_vehicle) soldier->GetOutOfVehicle();
    }
}

void SoldiersWaypoint::Update() {
    UnitController* units = uc.get();
    if (!units) return;
    const std::vector<ObjectRef>& list = units->Soldiers;
    if (list.empty()) {
        scene().Destroy(&gameObject());
        return;
    }
    const Vec3 here = gameObject().position();
    for (const ObjectRef& entry : list) {
        const GameObject* o = entry.get();
        if (!o) continue;
        if (glm::distance(o->position(), here) <= kReached) {
            // Counted across frames: the last arrivals of one pass and the first of the next
            // add up, and any soldier still on the way starts the count again.
            if (++value >= static_cast<int32_t>(list.size())) scene().Destroy(&gameObject());
        } else {
            value = 0;
        }
    }
}

}  // namespace ls
