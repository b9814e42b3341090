#pragma once
#include <ostream>
#include <string>

#include "runtime/scene/AssetRef.h"
#include "runtime/scene/FieldTraits.h"

namespace ls {

// An interned name read and written as its text ("" for none), for names a component keeps
// per copy but takes from a short list (the playing clip, a renderer's mesh).
template <>
struct FieldTraits<AssetName> {
    static void Read(const Json& j, AssetName& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("a text");
        v = AssetName(j.get<std::string>());
    }
    static OrderedJson Write(const AssetName& v, DumpContext&) { return v.text(); }
};

// Messages and test failures show the text.
inline std::ostream& operator<<(std::ostream& out, const AssetName& name) { return out << name.text(); }

}  // namespace ls
