#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimationClip.h"
#include "runtime/anim/SlimList.h"
#include "runtime/core/Names.h"
#include "runtime/scene/FieldTraits.h"

namespace ls {

// An animator's float parameters by interned name, in the order they were made. Every figure sets
// its walk parameters every frame and the renderer reads them back: the three a civilian has
// ("Forward", "Side", "Velocity") sit inside the animator itself, so neither reads memory beyond
// the animator's own. Lists longer than that go on in a heap block. Read from level data and written to the dump as a list of
// {"name", "value"} records, exactly as a list of AnimatorFloat.
class AnimatorFloats {
public:
    struct Entry {
        NameId id = kNoName;
        float value = 0.0f;
        Entry() = default;
        Entry(NameId name, float v) : id(name), value(v) {}
        Entry(std::string_view name, float v) : id(Names::Intern(name)), value(v) {}
        const std::string& name() const { return Names::Text(id); }
    };
    static constexpr size_t kInline = 3;

    AnimatorFloats() = default;
    AnimatorFloats(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) push_back(e);
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Entry& operator[](size_t i) { return i < kInline ? inline_[i] : spill_[i - kInline]; }
    const Entry& operator[](size_t i) const { return i < kInline ? inline_[i] : spill_[i - kInline]; }

    // The first parameter of that name (names are not checked for repeats, as data may hold them).
    Entry* Find(NameId id) {
        const size_t n = count_ < kInline ? count_ : kInline;
        for (size_t i = 0; i < n; ++i)
            if (inline_[i].id == id) return &inline_[i];
        for (size_t i = 0; i < spill_.size(); ++i)
            if (spill_[i].id == id) return &spill_[i];
        return nullptr;
    }
    const Entry* Find(NameId id) const { return const_cast<AnimatorFloats*>(this)->Find(id); }

    void push_back(const Entry& e) {
        if (count_ < kInline) inline_[count_] = e;
        else spill_.push_back(e);
        ++count_;
    }
    void clear() {
        count_ = 0;
        spill_.clear();
    }

private:
    uint32_t count_ = 0;  // read first by every lookup: next to the first entries
    std::array<Entry, kInline> inline_{};
    SlimList<Entry> spill_;  // a pointer: most lists never spill
};

template <>
struct FieldTraits<AnimatorFloats> {
    // Read and written through the record, so level data and the dump see no difference and a
    // bad entry is reported with the record's own messages.
    static void Read(const Json& j, AnimatorFloats& v, LoadContext& ctx) {
        std::vector<AnimatorFloat> records;
        FieldTraits<std::vector<AnimatorFloat>>::Read(j, records, ctx);
        v.clear();
        for (const AnimatorFloat& r : records) v.push_back({std::string_view(r.name), r.value});
    }
    static OrderedJson Write(const AnimatorFloats& v, DumpContext& d) {
        OrderedJson out = OrderedJson::array();
        for (size_t i = 0; i < v.size(); ++i) out.push_back(FieldTraits<AnimatorFloat>::Write({v[i].name(), v[i].value}, d));
        return out;
    }
};

}  // namespace ls
