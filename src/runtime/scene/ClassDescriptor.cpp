/*
 * Looks up a class's fields, methods and bases, and takes in its entries while it is being built.
 * An entry added under a name already present replaces the old one in its place, which is how a
 * derived class overrides what it copied from its base.
 */
#include "runtime/scene/ClassDescriptor.h"

#include "runtime/scene/Behaviour.h"

namespace ls {

std::unique_ptr<Behaviour> ClassDescriptor::Create() const { return create_ ? create_() : nullptr; }
std::unique_ptr<Behaviour> ClassDescriptor::Clone(const Behaviour& b) const { return clone_ ? clone_(b) : nullptr; }

// A class counts as its own kind. Only bases declared through ClassBuilder::Base are on this
// chain.
bool ClassDescriptor::IsA(const ClassDescriptor& other) const {
    for (const ClassDescriptor* d = this; d; d = d->base_)
        if (d == &other) return true;
    return false;
}

const FieldInfo* ClassDescriptor::FindField(const std::string& name) const {
    for (const auto& f : fields_)
        if (f->name() == name) return f.get();
    return nullptr;
}

void ClassDescriptor::AddField(std::shared_ptr<const FieldInfo> f) {
    // A derived class may register a field again under the same name: the last one wins.
    for (auto& existing : fields_) {
        if (existing->name() == f->name()) {
            existing = f;
            // Rebuilt whole, since the new field may hold references where the old one did not, or
            // the reverse.
            refFields_.clear();
            for (const auto& e : fields_)
                if (e->hasRefs()) refFields_.push_back(e);
            return;
        }
    }
    if (f->hasRefs()) refFields_.push_back(f);
    fields_.push_back(std::move(f));
}

void ClassDescriptor::AddMethod(std::shared_ptr<const MethodInfo> m) {
    // Indexed by name id, with null for ids that are not methods here: id 40 needs 41 slots.
    if (m->name >= methodsByName_.size()) methodsByName_.resize(m->name + 1, nullptr);
    // Set before `m` is moved away below; methods_ keeps the object alive behind this raw pointer.
    methodsByName_[m->name] = m.get();
    for (auto& existing : methods_) {
        if (existing->name == m->name) {
            existing = std::move(m);
            return;
        }
    }
    methods_.push_back(std::move(m));
}

}  // namespace ls
