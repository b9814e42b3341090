/*
 * Keeps one descriptor per registered class and hands it out by C++ type or by name. Add just
 * queues a build function; the first lookup outside a build runs whatever is still pending, then
 * works out the families. A build function that asks for its base re-enters through the type
 * lookup, which builds that one class and nothing else. A base requested this way is therefore
 * finished first and gets a lower index than the class derived from it.
 */
#include "runtime/scene/ClassRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ClassDescriptor.h"

namespace ls {
namespace {

// Filled by static registrations before main(), then only read. Building is lazy so that a
// derived class can reach its base's descriptor whatever the order of static initialisation.
struct RegistryData {
    std::vector<std::pair<std::type_index, ClassRegistry::BuildFn>> pending;
    std::unordered_map<std::type_index, std::unique_ptr<ClassDescriptor>> built;
    std::vector<const ClassDescriptor*> all;  // by index
    std::vector<std::type_index> building;
    bool complete = false;
};

// A function-local static is created on the first call, so Add works from another file's static
// initialiser whatever the order in which files are initialised.
RegistryData& Data() {
    static RegistryData data;
    return data;
}

}  // namespace

// ClassDescriptor's private members are set here and in BuildDescriptor only.
class ClassRegistryAccess {
public:
    static void SetIndex(ClassDescriptor& d, uint32_t i) { d.index_ = i; }
    static std::vector<uint32_t>& Family(ClassDescriptor& d) { return d.family_; }
};

bool ClassRegistry::Add(std::type_index type, BuildFn build) {
    RegistryData& r = Data();
    r.pending.emplace_back(type, build);
    // A registration after a full build reopens the registry: the next BuildAll appends the new
    // class and recomputes the families.
    r.complete = false;
    return true;
}

static const ClassDescriptor* BuildOne(RegistryData& r, std::type_index type) {
    auto it = r.built.find(type);
    if (it != r.built.end()) return it->second.get();
    for (auto& p : r.pending) {
        if (p.first != type) continue;
        // The type is asked for again while its own build is still running, either directly or
        // round a loop (A asks for B, B asks for A). Going on would recurse without end.
        if (std::find(r.building.begin(), r.building.end(), type) != r.building.end()) {
            std::fprintf(stderr, "class registration: %s names itself as its own base\n", type.name());
            std::abort();
        }
        r.building.push_back(type);
        std::unique_ptr<ClassDescriptor> d = p.second();
        r.building.pop_back();
        ClassDescriptor* raw = d.get();
        // The index is the slot the descriptor is about to take in `all`, so it is set before the
        // push_back.
        ClassRegistryAccess::SetIndex(*raw, static_cast<uint32_t>(r.all.size()));
        r.all.push_back(raw);
        r.built.emplace(type, std::move(d));
        return raw;
    }
    return nullptr;
}

static void BuildAll(RegistryData& r) {
    if (r.complete) return;
    for (size_t i = 0; i < r.pending.size(); ++i) BuildOne(r, r.pending[i].first);
    for (const ClassDescriptor* d : r.all) {
        auto& family = ClassRegistryAccess::Family(const_cast<ClassDescriptor&>(*d));
        family.clear();
        // Walking `all` in index order leaves the family's indices ascending.
        for (const ClassDescriptor* other : r.all)
            if (other->IsA(*d)) family.push_back(other->index());
    }
    r.complete = true;
}

const ClassDescriptor* ClassRegistry::Find(std::string_view name) {
    RegistryData& r = Data();
    // Not for use inside a build function: BuildAll would come back to the class being built and
    // abort.
    BuildAll(r);
    for (const ClassDescriptor* d : r.all)
        if (d->name() == name) return d;
    return nullptr;
}

const ClassDescriptor* ClassRegistry::Find(std::type_index type) {
    RegistryData& r = Data();
    if (!r.building.empty()) return BuildOne(r, type);  // a base asked for during a build
    BuildAll(r);
    auto it = r.built.find(type);
    return it == r.built.end() ? nullptr : it->second.get();
}

const ClassDescriptor& ClassRegistry::Of(std::type_index type) {
    const ClassDescriptor* d = Find(type);
    if (!d) {
        std::fprintf(stderr, "class %s is used as a behaviour but was never registered with LS_CLASS\n", type.name());
        std::abort();
    }
    return *d;
}

const std::vector<const ClassDescriptor*>& ClassRegistry::All() {
    RegistryData& r = Data();
    BuildAll(r);
    return r.all;
}

uint32_t ClassRegistry::Count() { return static_cast<uint32_t>(All().size()); }

const ClassDescriptor& DescriptorOfType(std::type_index type) { return ClassRegistry::Of(type); }

}  // namespace ls
