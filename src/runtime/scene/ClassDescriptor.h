#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "runtime/core/Names.h"
#include "runtime/scene/FieldInfo.h"
#include "runtime/scene/Value.h"

namespace ls {

class Behaviour;
template <class T>
class ClassBuilder;

// A named operation of a class: answers named messages, interface events, delayed calls and
// the script's `call`.
struct MethodInfo {
    NameId name = kNoName;
    ArgKind arg = ArgKind::None;
    // Returns false when the argument could not be turned into what the method takes.
    bool (*invoke)(Behaviour& self, const Value& arg) = nullptr;
};

// Which hooks a class overrides; the scene only calls those.
struct HookMask {
    bool awake = false, start = false, update = false, fixedUpdate = false;
    bool onEnable = false, onDisable = false, onDestroy = false;
    bool triggerEnter = false, triggerStay = false, triggerExit = false;
    bool collisionEnter = false, pointerUp = false;
};

class ClassDescriptor {
public:
    const std::string& name() const { return name_; }
    NameId nameId() const { return nameId_; }
    uint32_t index() const { return index_; }
    const ClassDescriptor* base() const { return base_; }
    std::type_index type() const { return type_; }
    const HookMask& hooks() const { return hooks_; }
    // A physics step for a run of this class's behaviours in the scene's order, for a class with
    // thousands of copies whose steps each wait on memory: it steps the usable ones among the
    // first entries that are of this class (or empty) and returns how many entries it took, at
    // least 1. Null for the usual one FixedUpdate call at a time.
    using FixedUpdateRunFn = size_t (*)(Behaviour* const* run, size_t count);
    FixedUpdateRunFn fixedUpdateRun() const { return fixedUpdateRun_; }
    // sizeof the class: what its block holds.
    size_t instanceBytes() const { return instanceBytes_; }
    bool IsA(const ClassDescriptor& other) const;

    const std::vector<std::shared_ptr<const FieldInfo>>& fields() const { return fields_; }
    const std::vector<std::shared_ptr<const FieldInfo>>& refFields() const { return refFields_; }
    const FieldInfo* FindField(const std::string& name) const;
    const MethodInfo* FindMethod(NameId name) const {
        return name < methodsByName_.size() ? methodsByName_[name] : nullptr;
    }
    const std::vector<std::shared_ptr<const MethodInfo>>& methods() const { return methods_; }

    // Null for abstract classes.
    std::unique_ptr<Behaviour> Create() const;
    std::unique_ptr<Behaviour> Clone(const Behaviour& b) const;
    // This class and every registered class derived from it, by index (filled once all are built).
    const std::vector<uint32_t>& family() const { return family_; }

private:
    template <class T>
    friend class ClassBuilder;
    friend class ClassRegistryAccess;
    template <class T>
    friend std::unique_ptr<ClassDescriptor> BuildDescriptor(const char*, void (*)(ClassBuilder<T>&));

    explicit ClassDescriptor(std::type_index type) : type_(type) {}
    void AddField(std::shared_ptr<const FieldInfo> f);
    void AddMethod(std::shared_ptr<const MethodInfo> m);

    std::string name_;
    NameId nameId_ = kNoName;
    uint32_t index_ = 0;
    const ClassDescriptor* base_ = nullptr;
    std::type_index type_;
    HookMask hooks_;
    FixedUpdateRunFn fixedUpdateRun_ = nullptr;
    size_t instanceBytes_ = 0;
    std::vector<std::shared_ptr<const FieldInfo>> fields_;
    std::vector<std::shared_ptr<const FieldInfo>> refFields_;
    std::vector<std::shared_ptr<const MethodInfo>> methods_;
    std::vector<const MethodInfo*> methodsByName_;
    std::vector<uint32_t> family_;
    std::unique_ptr<Behaviour> (*create_)() = nullptr;
    std::unique_ptr<Behaviour> (*clone_)(const Behaviour&) = nullptr;
};

}  // namespace ls
