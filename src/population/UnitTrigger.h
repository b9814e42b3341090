#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

class GameObject;

// Relays the contacts of its object's sensing volume to the unit at the root of its hierarchy
// as "SeeNewObject" and "LoseObject", with the object that owns the other collider. Objects
// tagged "Untagged" are never reported; everything else is the receiver's business.
class UnitTrigger : public Behaviour {
public:
    bool update = false;  // report again on every physics step while inside
    bool onExit = false;  // report leaving

    UnitTrigger() = default;
    UnitTrigger(const UnitTrigger& other) : Behaviour(other), update(other.update), onExit(other.onExit) {}

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void CallEnter(GameObject* obj);
    void CallExit(GameObject* obj);
};

}  // namespace ls
