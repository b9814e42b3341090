#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Marks where the pointer's cursor object sits in a level; it does nothing itself.
class MousePosition : public Behaviour {};

}  // namespace ls
