#include "population/UnitTrigger.h"

#include "runtime/physics/Collider.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(UnitTrigger) {
    c.Field("update", &UnitTrigger::update);
    c.Field("onExit", &UnitTrigger::onExit);
}

namespace {
const NameId kSeeNewObject = Names::Intern("SeeNewObject");
const NameId kLoseObject = Names::Intern("LoseObject");
const NameId kUntagged = Names::Intern("Untagged");
}  // namespace

void UnitTrigger::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(kUntagged)) CallEnter(&other.gameObject());
}

void UnitTrigger::OnTriggerStay(Collider& other) {
    if (update && !other.gameObject().CompareTag(kUntagged)) CallEnter(&other.gameObject());
}

void UnitTrigger::OnTriggerExit(Collider& other) {
    if (onExit && !other.gameObject().CompareTag(kUntagged)) CallExit(&other.gameObject());
}

void UnitTrigger::CallEnter(GameObject* obj) { scene().SendMessage(gameObject().root(), kSeeNewObject, obj->ref()); }

void UnitTrigger::CallExit(GameObject* obj) { scene().SendMessage(gameObject().root(), kLoseObject, obj->ref()); }

}  // namespace ls
