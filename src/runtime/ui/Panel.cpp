/*
 * Registers Panel with Graphic as its base, adding no fields.
 */
#include "runtime/ui/Panel.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(Panel) { c.Base<Graphic>(); }

}  // namespace ls
