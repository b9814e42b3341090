#pragma once
#include <cstdint>

#include "runtime/scene/ObjectTable.h"

namespace ls {

class GameObject;

// A handle to a scene object. It reads as empty once the end of the frame in which its object was
// destroyed has passed; until then the object can still be read, like any other.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const ObjectTable* table, uint32_t index, uint32_t generation)
        : table_(table), index_(index), generation_(generation) {}
    ObjectRef(GameObject* object);  // NOLINT: implicit on purpose, game code passes objects freely

    GameObject* get() const { return table_ ? table_->Resolve(index_, generation_) : nullptr; }
    void Prefetch() const { if (table_) table_->Prefetch(index_); }  // what get() reads first
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool operator==(const ObjectRef& o) const {
        return table_ == o.table_ && index_ == o.index_ && generation_ == o.generation_;
    }
    bool operator!=(const ObjectRef& o) const { return !(*this == o); }
    // Compares what the handle names, so an empty handle equals nullptr after its object is gone.
    bool operator==(const GameObject* o) const { return get() == o; }
    bool operator!=(const GameObject* o) const { return get() != o; }

    const ObjectTable* table() const { return table_; }

private:
    const ObjectTable* table_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace ls
