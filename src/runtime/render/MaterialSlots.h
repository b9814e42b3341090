#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    MaterialSlots(const MaterialSlots& o) : count_(o.count_), inline_(o.inline_) {
        if (o.spill_) spill_ = std::make_unique<std::vector<Slot>>(*o.spill_);
    }
    MaterialSlots& operator=(const MaterialSlots& o) {
        if (this == &o) return *this;
        count_ = o.count_;
        inline_ = o.inline_;
        if (!o.spill_ || o.spill_->empty()) {
            if (spill_) spill_->clear();
        } else if (spill_) {
            *spill_ = *o.spill_;
        } else {
            spill_ = std::make_unique<std::vector<Slot>>(*o.spill_);
        }
        return *this;
    }
    MaterialSlots(MaterialSlots&&) noexcept = default;
    MaterialSlots& operator=(MaterialSlots&&) noexcept = default;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Slot& operator[](size_t i) { return i < kInline ? inline_[i] : (*spill_)[i - kInline]; }
    const Slot& operator[](size_t i) const { return i < kInline ? inline_[i] : (*spill_)[i - kInline]; }

    void push_back(const Slot& s) {
        if (count_ < kInline) {
            inline_[count_] = s;
        } else {
            if (!spill_) spill_ = std::make_unique<std::vector<Slot>>();
            spill_->push_back(s);
        }
        ++count_;
    }
    // New slots are empty; cut ones are cleared, so growing again brings no old material back.
    void resize(size_t n) {
        for (size_t i = n; i < std::min<size_t>(count_, kInline); ++i) inline_[i] = Slot{};
        if (n <= kInline) {
            if (spill_) spill_->clear();
        } else {
            if (!spill_) spill_ = std::make_unique<std::vector<Slot>>();
            spill_->resize(n - kInline);
        }
        count_ = static_cast<uint32_t>(n);
    }
    void clear() { resize(0); }

private:
    uint32_t count_ = 0;
    std::array<Slot, kInline> inline_{};
    std::unique_ptr<std::vector<Slot>> spill_;  // slots past the inline ones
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
