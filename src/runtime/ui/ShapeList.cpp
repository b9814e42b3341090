/*
 * Registers ShapeList as a Graphic, exposing none of its lists as fields.
 */
#include "runtime/ui/ShapeList.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(ShapeList) { c.Base<Graphic>(); }

}  // namespace ls
