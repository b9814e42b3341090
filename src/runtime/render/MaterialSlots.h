#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

#include "runtime/render/Material.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/FieldTraits.h"

namespace ls {

// A renderer's material slots in order. A figure has two (shirt and trousers) and every new
// figure gets its own pair, so a couple sit inside the renderer itself: copying a figure asks the
// heap for nothing, and reading them reads no memory beyond the renderer's own. Longer lists go
// on in a heap block. Read from level data and written to the dump as a list of material names.
class MaterialSlots {
public:
    using Slot = AssetRef<Material>;
    static constexpr size_t kInline = 2;

    MaterialSlots() = default;
    MaterialSlots(std::initializer_list<Slot> slots) {
        for (const Slot& s : slots) push_back(s);
    }
    MaterialSlots(const MaterialSlots& o) { *this = o; }
    MaterialSlots& operator=(const MaterialSlots& o) {
        if (this == &o) return *this;
        resize(o.size());
        for (size_t i = 0; i < o.size(); ++i) (*this)[i] = o[i];
        return *this;
    }
    ~MaterialSlots() { Free(); }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Slot& operator[](size_t i) { return OnHeap() ? (*heap_)[i] : inline_[i]; }
    const Slot& operator[](size_t i) const { return OnHeap() ? (*heap_)[i] : inline_[i]; }

    void push_back(const Slot& s) {
        resize(count_ + 1);
        (*this)[count_ - 1] = s;
    }
    // New slots are empty, and so are cut ones: growing again brings no old material back.
    void resize(size_t n) {
        if (n == count_) return;
        if (n <= kInline) {
            if (OnHeap()) {
                std::array<Slot, kInline> kept{};
                for (size_t i = 0; i < n; ++i) kept[i] = (*heap_)[i];
                Free();
                new (&inline_) std::array<Slot, kInline>(kept);
            } else {
                for (size_t i = n; i < count_; ++i) inline_[i] = Slot{};
            }
        } else if (OnHeap()) {
            heap_->resize(n);
        } else {
            auto* all = new std::vector<Slot>(inline_.begin(), inline_.begin() + count_);
            all->resize(n);
            heap_ = all;
        }
        count_ = static_cast<uint32_t>(n);
    }
    void clear() { resize(0); }

private:
    // More than the inline slots: then all of them are in the heap block.
    bool OnHeap() const { return count_ > kInline; }
    void Free() {
        if (OnHeap()) delete heap_;
        count_ = 0;
        new (&inline_) std::array<Slot, kInline>();
    }

    uint32_t count_ = 0;
    union {
        std::array<Slot, kInline> inline_{};
        std::vector<Slot>* heap_;
    };
};

template <>
struct FieldTraits<MaterialSlots> {
    // Read and written through the list, so level data and the dump see no difference and a bad
    // name is reported with the list's own messages.
    static void Read(const Json& j, MaterialSlots& v, LoadContext& ctx) {
        std::vector<MaterialSlots::Slot> slots;
        FieldTraits<std::vector<MaterialSlots::Slot>>::Read(j, slots, ctx);
        v.clear();
        for (const MaterialSlots::Slot& s : slots) v.push_back(s);
    }
    static OrderedJson Write(const MaterialSlots& v, DumpContext& d) {
        OrderedJson out = OrderedJson::array();
        for (size_t i = 0; i < v.size(); ++i) out.push_back(FieldTraits<MaterialSlots::Slot>::Write(v[i], d));
        return out;
    }
};

}  // namespace ls
