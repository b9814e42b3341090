#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/core/Names.h"
#include "runtime/scene/BlockPool.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/Value.h"

namespace ls {

class ClassDescriptor;
class Collider;
class GameObject;
class Scene;
struct Collision;
struct Time;

// Base of everything attached to a scene object: the game's behaviours and the runtime's own
// components (colliders, agents, animators, sound sources, widgets...). A class overrides only
// the hooks it needs; the scene calls a hook only for classes that override it.
class Behaviour {
public:
    virtual ~Behaviour() = default;

    // Components live in the block pool: a new figure's eight take no call to the heap once a
    // figure has gone before. The virtual destructor hands the sized delete the whole object's
    // size, so it finds the block's pool. Rounded to 16, so every class is aligned as on the heap.
    static void* operator new(size_t bytes) { return BlockPool::Allocate(PoolBytes(bytes)); }
    static void operator delete(void* p, size_t bytes) noexcept { BlockPool::Free(p, PoolBytes(bytes)); }
    static constexpr size_t PoolBytes(size_t bytes) { return (bytes + 15) / 16 * 16; }

    // Creation: as soon as the object exists in an active hierarchy (inside the instantiation call).
    virtual void Awake() {}
    // Before the object's first frame; an object created during a frame starts in a later one.
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // End of the frame in which the object was destroyed.
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    // The primary button went up over this object's collider after going down over it.
    virtual void OnPointerUp() {}

    GameObject& gameObject() const { return *object_; }
    Scene& scene() const;
    const Time& time() const;
    const ClassDescriptor& descriptor() const { return *descriptor_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    inline bool isActiveAndEnabled() const;
    bool started() const { return life_ >= kStarted; }
    bool awakened() const { return life_ >= kAwakened; }
    inline bool destroyed() const;
    uint64_t serial() const { return serial_; }

    template <class T>
    T* GetComponent() const;

    // Runs the routine up to its first wait; it then goes on after the frame steps, in scaled time.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls the method registered under `method` after `seconds` of scaled game time.
    void Invoke(std::string_view method, float seconds);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

protected:
    Behaviour() = default;
    // Copies only what a template carries: the enabled flag. Everything else belongs to the new object.
    Behaviour(const Behaviour& other) : enabled_(other.enabled_) {}
    Behaviour& operator=(const Behaviour&) = delete;

private:
    friend class Scene;
    friend class GameObject;
    // Every figure carries eight components: the base packs into 32 bytes with its table pointer.
    GameObject* object_ = nullptr;
    const ClassDescriptor* descriptor_ = nullptr;
    // Creation order in the scene: room for four thousand million behaviours in one scene.
    uint32_t serial_ = 0;
    bool enabled_ = true;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool dead_ = false;           // removed from the scene's lists at the end of the frame
    // A behaviour starts only once it has been awakened, so the two are one step each.
    static constexpr uint8_t kAwakened = 1, kStarted = 2;
    uint8_t life_ = 0;
};

}  // namespace ls

#include "runtime/scene/GameObject.h"

namespace ls {
template <class T>
T* Behaviour::GetComponent() const {
    return object_->GetComponent<T>();
}
// Inline: every hook the scene calls asks these first.
inline bool Behaviour::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
inline bool Behaviour::destroyed() const { return dead_ || (object_ && object_->destroyed()); }
}  // namespace ls
