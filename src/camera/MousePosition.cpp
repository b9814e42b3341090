/*
 * Registers a marker component that exposes no fields or methods.
 */
#include "camera/MousePosition.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(MousePosition) {}

}  // namespace ls
