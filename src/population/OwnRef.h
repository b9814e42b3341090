#pragma once
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Ref.h"

namespace ls {

// The component a handle names, asked by a behaviour of `self`. A unit's agent and animator sit
// on its own object, which lives at least as long as the frame its behaviour runs in: a handle
// owned by that object names its component without a look into the scene's table, whose slots
// for twenty thousand figures are rarely still in the cache. Any other handle is resolved as
// usual.
template <class T>
T* OwnOrResolved(const Ref<T>& ref, const GameObject& self) {
    return ref.owner() == self.ref() ? ref.raw() : ref.get();
}
// The same for a handle to an object (a civilian's turning part is mostly the civilian itself).
inline GameObject* OwnOrResolved(const ObjectRef& ref, GameObject& self) { return ref == self.ref() ? &self : ref.get(); }

}  // namespace ls
