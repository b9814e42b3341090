/*
 * Turns the snipers in the UnitController's list towards this object and destroys the object once
 * enough of them report facing it in a row. Start claims the snipers, then Update polls them each
 * frame and carries the length of the run in value.
 */
#include "command/UnitSnipersLookAt.h"

#include "combat/UnitSniper.h"
#include "command/UnitController.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitSnipersLookAt) {
    c.Field("uc", &UnitSnipersLookAt::uc);
    c.Field("value", &UnitSnipersLookAt::value);
}

namespace {

UnitSniper* SniperOf(const ObjectRef& entry) {
    GameObject* o = entry.get();
    return o ? o->GetComponent<UnitSniper>() : nullptr;
}

}  // namespace

void UnitSnipersLookAt::Start() {
    Scene& s = scene();
    uc = s.FindFirst<UnitController>(true);
    // An older marker left alive would keep writing itself into look_at_transform from its own
    // Update and compete with this one.
    for (UnitSnipersLookAt* other : s.FindAll<UnitSnipersLookAt>(true))
        if (other != this) s.Destroy(&other->gameObject());
    UnitController* units = uc.get();
    if (!units) {
        s.log().Error("UnitSnipersLookAt on \"" + gameObject().name() + "\": the level has no UnitController");
        return;
    }
    for (const ObjectRef& entry : units->Snipers) {
        if (UnitSniper* sniper = SniperOf(entry)) {
            sniper->look_at_transform = gameObject().ref();
            sniper->ClearTargetsList();
        }
    }
}

void UnitSnipersLookAt::Update() {
    // With no sniper left the marker stays: nothing can be turned towards it any more.
    UnitController* units = uc.get();
    if (!units) return;
    const Vec3 here = gameObject().position();
    for (const ObjectRef& entry : units->Snipers) {
        UnitSniper* sniper = SniperOf(entry);
        if (!sniper) continue;
        if (sniper->SniperDirectionRight(here)) {
            // With two snipers, the first off target and the second facing gives 0, then 1; if the
            // first faces the marker next frame, value reaches 2 and the marker goes.
            ++value;
            if (value >= static_cast<int32_t>(units->Snipers.size()) && !gameObject().destroyed()) scene().Destroy(&gameObject());
        } else {
            value = 0;
            sniper->look_at_transform = gameObject().ref();
        }
    }
}

}  // namespace ls
