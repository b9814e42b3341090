#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/scene/FieldTraits.h"

namespace ls {

// A list that level data gives a behaviour and that every copy of its template holds alike (the
// clothes a figure draws from, the clips it may play). Twenty thousand copies of one figure would
// otherwise each carry a heap copy of the same names: here a copy shares the template's list, and
// assigning a new list gives that one behaviour a list of its own. Read-only in between; read
// from level data and dumped exactly as a plain list. Only for items with no object references,
// which a copy would have to point at its own tree.
template <class T>
class SharedList {
    static_assert(!HasRefs<T>(), "a shared list cannot follow references into a copied tree");

public:
    SharedList() = default;
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
    SharedList(std::vector<T> items)
        : items_(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}

    const std::vector<T>& get() const { return items_ ? *items_ : Empty(); }
    operator const std::vector<T>&() const { return get(); }
    size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const T& operator[](size_t i) const { return get()[i]; }
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    // Whether two lists are one and the same block (copies of one template).
    bool SharesWith(const SharedList& other) const { return items_ && items_ == other.items_; }

private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> none;
        return none;
    }
    std::shared_ptr<const std::vector<T>> items_;
};

template <class T>
struct FieldTraits<SharedList<T>> {
    static void Read(const Json& j, SharedList<T>& v, LoadContext& ctx) {
        std::vector<T> items;
        FieldTraits<std::vector<T>>::Read(j, items, ctx);
        v = SharedList<T>(std::move(items));
    }
    static OrderedJson Write(const SharedList<T>& v, DumpContext& d) { return FieldTraits<std::vector<T>>::Write(v.get(), d); }
};

}  // namespace ls
