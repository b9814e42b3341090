/*
 * Turns a Value into its ArgKind, and an ArgKind into a readable phrase.
 */
#include "runtime/scene/Value.h"

namespace ls {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a flag";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a text";
        case ArgKind::Object: return "a scene object";
    }
    return "?";
}

// ArgKind must list its kinds in the order of Value's alternatives: a float has index 3, hence
// ArgKind::Float.
ArgKind KindOf(const Value& v) { return static_cast<ArgKind>(v.index()); }

}  // namespace ls
