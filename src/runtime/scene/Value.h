#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "runtime/scene/ObjectRef.h"

namespace ls {

// The argument of a named message, a delayed call or an interface event.
using Value = std::variant<std::monostate, bool, int32_t, float, std::string, ObjectRef>;

enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };

const char* ArgKindName(ArgKind kind);
ArgKind KindOf(const Value& v);

}  // namespace ls
