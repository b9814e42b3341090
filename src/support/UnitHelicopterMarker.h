#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Marks a helicopter's object for level data and tools; it has no operations and nothing reads it.
class UnitHelicopterMarker : public Behaviour {};

}  // namespace ls
