/*
 * Registers a marker component that exposes no fields or methods.
 */
#include "camera/CarsUnitSpawnPoint.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(CarsUnitSpawnPoint) {}

}  // namespace ls
