#pragma once
#include <cstdint>
#include <string>

#include "runtime/scene/FieldTraits.h"

namespace ls {

// Level data writes our enums by name ("radial360", "muzzleFlash"): a number in a level file
// says nothing to the person reading it. An enum opts in with
//   template <> struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod> {};
// and a `EnumNames(FillMethod)` function returning its names in value order. Numbers are still
// accepted so that older files and quick tests keep working; the dump writes the name.
template <class E>
struct EnumNameList {
    const char* const* names;
    int32_t count;
};

template <class E>
struct NamedEnumTraits {
    static void Read(const Json& j, E& v, LoadContext& ctx) {
        const EnumNameList<E> list = EnumNames(E{});
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            for (int32_t i = 0; i < list.count; ++i)
                if (s == list.names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
        } else if (j.is_number_integer()) {
            const int64_t x = j.get<int64_t>();
            if (x >= 0 && x < list.count) {
                v = static_cast<E>(x);
                return;
            }
        }
        std::string options;
        for (int32_t i = 0; i < list.count; ++i) options += (i ? ", " : "") + std::string("\"") + list.names[i] + "\"";
        ctx.Fail("one of " + options);
    }
    static OrderedJson Write(const E& v, DumpContext&) {
        const EnumNameList<E> list = EnumNames(E{});
        const int32_t i = static_cast<int32_t>(v);
        if (i >= 0 && i < list.count) return list.names[i];
        return i;
    }
};

}  // namespace ls
