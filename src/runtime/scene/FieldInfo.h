#pragma once
#include <string>

#include "runtime/scene/DataContext.h"

namespace ls {

// One registered field of a behaviour or record, by its exact name. `owner` points at the
// behaviour (as Behaviour*) or at the record itself.
class FieldInfo {
public:
    explicit FieldInfo(std::string name) : name_(std::move(name)) {}
    virtual ~FieldInfo() = default;
    const std::string& name() const { return name_; }
    virtual void Read(void* owner, const Json& j, LoadContext& ctx) const = 0;
    virtual OrderedJson Write(const void* owner, DumpContext& ctx) const = 0;
    virtual void Remap(void* owner, const RemapTable& table) const = 0;
    virtual bool hasRefs() const = 0;

private:
    std::string name_;
};

}  // namespace ls
