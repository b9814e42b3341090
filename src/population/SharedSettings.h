#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/FieldInfo.h"
#include "runtime/scene/FieldTraits.h"

namespace ls {

// The fields of a unit that come from its template and never differ between its copies (attack
// radius, prefabs, clothing pools, sounds), held once: every copy of a template points at one
// block, so twenty thousand figures hold a pointer each instead of the fields themselves.
// Reading level data into a copy gives that copy a block of its own first (copy on write);
// nobody else ever sees the change. Copies are made and dropped on the main thread only.
template <class S>
class SharedSettings {
public:
    SharedSettings() = default;
    SharedSettings(const SharedSettings& o) : block_(o.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedSettings& operator=(const SharedSettings& o) {
        SharedSettings copy(o);
        std::swap(block_, copy.block_);
        return *this;
    }
    ~SharedSettings() { Drop(); }

    const S& get() const { return block_ ? block_->settings : Defaults(); }
    const S* operator->() const { return &get(); }
    // The settings to change, this copy's own from now on.
    S& edit() {
        if (!block_ || block_->refs.load(std::memory_order_relaxed) > 1) {
            Block* own = new Block{{1}, get()};
            Drop();
            block_ = own;
        }
        return block_->settings;
    }
    bool SharesWith(const SharedSettings& o) const { return block_ && block_ == o.block_; }

private:
    struct Block {
        std::atomic<uint32_t> refs;
        S settings;
    };
    static const S& Defaults() {
        static const S none{};
        return none;
    }
    void Drop() {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
        block_ = nullptr;
    }
    Block* block_ = nullptr;
};

namespace detail {

// A registered field that lives in a class's shared settings: read into this copy's own block,
// written from whichever block the copy reads. The settings hold no handles into the copied
// tree, so copies need no remapping.
template <class C, class S, class F>
class SettingField final : public FieldInfo {
public:
    SettingField(std::string name, SharedSettings<S> C::*settings, F S::*member)
        : FieldInfo(std::move(name)), settings_(settings), member_(member) {}
    void Read(void* owner, const Json& j, LoadContext& ctx) const override {
        FieldTraits<F>::Read(j, (Self(owner)->*settings_).edit().*member_, ctx);
    }
    OrderedJson Write(const void* owner, DumpContext& ctx) const override {
        return FieldTraits<F>::Write((Self(const_cast<void*>(owner))->*settings_).get().*member_, ctx);
    }
    void Remap(void*, const RemapTable&) const override {}
    bool hasRefs() const override { return false; }

private:
    static_assert(!HasRefs<F>(), "shared settings hold no handles into the copied tree");
    static C* Self(void* owner) { return static_cast<C*>(static_cast<Behaviour*>(owner)); }
    SharedSettings<S> C::*settings_;
    F S::*member_;
};

}  // namespace detail

template <class C, class S, class F>
std::shared_ptr<const FieldInfo> SettingField(const char* name, SharedSettings<S> C::*settings, F S::*member) {
    return std::make_shared<detail::SettingField<C, S, F>>(name, settings, member);
}

}  // namespace ls
