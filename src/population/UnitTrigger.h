#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/scene/Behaviour.h"

namespace ls {

class GameObject;
class SeesObjects;
struct MethodInfo;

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

private:
    // A volume that reports on every step sends hundreds of thousands of "SeeNewObject" a
    // second to the same few behaviours: they are looked up once, and again only when the root
    // changes or gains a component (objects never lose one before they go).
    // A receiver that has SeesObjects (every unit) is called through it; any other by its
    // method, which is looked up again on each call.
    union Receiver {
        Behaviour* behaviour = nullptr;
        SeesObjects* direct;
    };
    // A unit has one; a root with more than two goes by name, which reaches them all alike.
    static constexpr size_t kMaxReceivers = 2;
    bool FindReceivers(GameObject& root);

    // Every agent has a sensing volume: the small fields sit together, after the two above, and
    // the whole trigger fits in one cache line.
    uint8_t receiverCount_ = 0;  // 0: send by name, which also logs a missing receiver
    uint8_t byMethod_ = 0;       // bit i: receiver i has no SeesObjects
    uint32_t receiversComponents_ = 0;
    uint64_t receiversRoot_ = 0;  // the root's id: unlike its address, never reused
    std::array<Receiver, kMaxReceivers> receivers_{};
};

}  // namespace ls
