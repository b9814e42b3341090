/*
 * Loads, dumps and remaps a record by walking its descriptor's fields, each of which handles its
 * own member through an untyped pointer to the record.
 */
#include "runtime/scene/RecordDescriptor.h"

#include "runtime/scene/FieldTraits.h"

namespace ls {

const FieldInfo* RecordDescriptor::FindField(const std::string& name) const {
    for (const auto& f : fields_)
        if (f->name() == name) return f.get();
    return nullptr;
}

void ReadRecord(const RecordDescriptor& d, void* record, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("an object with the fields of " + d.name());
    // Follows the keys present in the JSON, so a field that is left out keeps the value the record
    // already had, while an unknown key is reported as a failure.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = d.FindField(it.key());
        PathScope scope(ctx, it.key());
        if (!f) ctx.Fail("a field of " + d.name() + " (it has no field \"" + it.key() + "\")");
        f->Read(record, it.value(), ctx);
    }
}

OrderedJson WriteRecord(const RecordDescriptor& d, const void* record, DumpContext& ctx) {
    OrderedJson out = OrderedJson::object();
    for (const auto& f : d.fields()) out[f->name()] = f->Write(record, ctx);
    return out;
}

void RemapRecord(const RecordDescriptor& d, void* record, const RemapTable& t) {
    for (const auto& f : d.fields())
        if (f->hasRefs()) f->Remap(record, t);
}

}  // namespace ls
