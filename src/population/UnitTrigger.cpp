#include "population/UnitTrigger.h"

#include "population/SeesObjects.h"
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

bool UnitTrigger::FindReceivers(GameObject& root) {
    const auto& components = root.components();
    if (root.id() == receiversRoot_ && components.size() == receiversComponents_) return receiverCount_ > 0;
    receiversRoot_ = root.id();
    receiversComponents_ = static_cast<uint32_t>(components.size());
    receiverCount_ = 0;
    byMethod_ = 0;
    for (const auto& c : components) {
        const MethodInfo* m = c->descriptor().FindMethod(kSeeNewObject);
        if (!m) continue;
        // Anything unusual (no receiver, one that takes something else, a crowd of them) goes by
        // name, so that it is logged and answered exactly as a message would be.
        if (m->arg != ArgKind::Object || receiverCount_ == kMaxReceivers) {
            receiverCount_ = 0;
            break;
        }
        Receiver& r = receivers_[receiverCount_];
        if (SeesObjects* direct = dynamic_cast<SeesObjects*>(c.get())) {
            r.direct = direct;
        } else {
            r.behaviour = c.get();
            byMethod_ |= static_cast<uint8_t>(1u << receiverCount_);
        }
        ++receiverCount_;
    }
    return receiverCount_ > 0;
}

void UnitTrigger::CallEnter(GameObject* obj) {
    GameObject* root = gameObject().root();
    if (!FindReceivers(*root)) {
        scene().SendMessage(root, kSeeNewObject, obj->ref());
        return;
    }
    // In component order, like the message; a receiver that answers adds no component. The
    // reported object stays in the scene's table until the frame ends, so the handle the message
    // would carry names this very object for every receiver.
    for (size_t i = 0; i < receiverCount_; ++i) {
        const Receiver& r = receivers_[i];
        if (!(byMethod_ & (1u << i))) r.direct->SeeNewObject(obj);
        else r.behaviour->descriptor().FindMethod(kSeeNewObject)->invoke(*r.behaviour, obj->ref());
    }
}

void UnitTrigger::CallExit(GameObject* obj) { scene().SendMessage(gameObject().root(), kLoseObject, obj->ref()); }

}  // namespace ls
