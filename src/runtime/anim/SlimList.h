#pragma once
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "runtime/scene/FieldTraits.h"

namespace ls {

// A list most copies of a class leave empty: a pointer that stays null until the first entry, so
// an empty one costs 8 bytes instead of a vector's 24. Every figure's animator carries the clip,
// transition and trigger lists that only the few animated props ever fill. A copy has a list of
// its own. Read from level data and written to the dump exactly as a std::vector.
template <class T>
class SlimList {
public:
    SlimList() = default;
    SlimList(std::initializer_list<T> items) { *this = std::vector<T>(items); }
    SlimList(std::vector<T> items) { *this = std::move(items); }
    SlimList(const SlimList& o) { *this = o.items(); }
    SlimList(SlimList&&) noexcept = default;
    SlimList& operator=(const SlimList& o) {
        if (this != &o) *this = o.items();
        return *this;
    }
    SlimList& operator=(SlimList&&) noexcept = default;
    SlimList& operator=(std::vector<T> items) {
        if (items.empty()) items_.reset();
        else items_ = std::make_unique<std::vector<T>>(std::move(items));
        return *this;
    }
    SlimList& operator=(std::initializer_list<T> items) { return *this = std::vector<T>(items); }

    const std::vector<T>& items() const { return items_ ? *items_ : Empty(); }
    operator const std::vector<T>&() const { return items(); }
    size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return !items_ || items_->empty(); }
    const T& operator[](size_t i) const { return (*items_)[i]; }
    T& operator[](size_t i) { return (*items_)[i]; }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }

    void push_back(T item) { Own().push_back(std::move(item)); }
    void reserve(size_t n) {
        if (n > 0) Own().reserve(n);
    }
    void clear() { items_.reset(); }
    // Removes every entry equal to `item`. The block stays: a list once used (a sniper's
    // "Shoot" trigger, set and used again on every shot) is filled again without the heap.
    template <class U>
    void remove(const U& item) {
        if (!items_) return;
        items_->erase(std::remove(items_->begin(), items_->end(), item), items_->end());
    }

private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> none;
        return none;
    }
    std::vector<T>& Own() {
        if (!items_) items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }
    std::unique_ptr<std::vector<T>> items_;
};

template <class T>
struct FieldTraits<SlimList<T>> {
    static constexpr bool kHasRefs = HasRefs<T>();
    static void Read(const Json& j, SlimList<T>& v, LoadContext& ctx) {
        std::vector<T> items;
        FieldTraits<std::vector<T>>::Read(j, items, ctx);
        v = std::move(items);
    }
    static OrderedJson Write(const SlimList<T>& v, DumpContext& d) { return FieldTraits<std::vector<T>>::Write(v.items(), d); }
    static void Remap(SlimList<T>& v, const RemapTable& t) {
        if constexpr (kHasRefs)
            for (size_t i = 0; i < v.size(); ++i) FieldTraits<T>::Remap(v[i], t);
    }
};

}  // namespace ls
