/*
 * Forwards a behaviour's routine, delayed-call and enabling requests to the scene its object
 * belongs to, with method names interned to ids on the way. Except in SetEnabled, object_ is used
 * without a check, so the behaviour must already be attached to an object.
 */
#include "runtime/scene/Behaviour.h"

#include "runtime/scene/Scene.h"

namespace ls {

Scene& Behaviour::scene() const { return object_->scene(); }
const Time& Behaviour::time() const { return object_->scene().time(); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before it is attached, a behaviour only keeps the flag and no scene is told.
    if (object_) object_->scene().OnEnabledChanged(*this);
}


RoutineId Behaviour::StartRoutine(Routine routine) { return scene().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineId id) { scene().StopRoutine(id); }
void Behaviour::StopAllRoutines() { scene().StopAllRoutines(*this); }
void Behaviour::Invoke(std::string_view method, float seconds) { scene().Invoke(*this, Names::Intern(method), seconds); }
void Behaviour::CancelInvoke(std::string_view method) { scene().CancelInvoke(*this, Names::Intern(method)); }
void Behaviour::CancelInvoke() { scene().CancelInvoke(*this, kNoName); }
bool Behaviour::IsInvoking(std::string_view method) const { return scene().IsInvoking(*this, Names::Intern(method)); }

}  // namespace ls
