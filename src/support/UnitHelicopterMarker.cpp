/*
 * Registers UnitHelicopterMarker with the class system, without fields or methods.
 */
#include "support/UnitHelicopterMarker.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(UnitHelicopterMarker) {}

}  // namespace ls
