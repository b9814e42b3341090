#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Marks a place where vehicles are brought onto the map; it does nothing itself.
class CarsUnitSpawnPoint : public Behaviour {};

}  // namespace ls
