#pragma once
#include "runtime/scene/GameObject.h"
#include "runtime/scene/ObjectRef.h"

namespace ls {

// A handle to a component (behaviour) of class T: empty when its object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* component) : component_(component) {  // NOLINT: implicit on purpose
        if (component_) owner_ = ObjectRef(&component_->gameObject());
    }
    T* get() const { return owner_.get() ? component_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    const ObjectRef& owner() const { return owner_; }
    T* raw() const { return component_; }

private:
    ObjectRef owner_;
    T* component_ = nullptr;
};

}  // namespace ls
