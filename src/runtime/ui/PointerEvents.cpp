/*
 * Registers the four pointer call lists as named fields; deciding when they fire is left to other
 * code.
 */
#include "runtime/ui/PointerEvents.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(PointerEvents) {
    c.Field("onPointerEnter", &PointerEvents::onPointerEnter);
    c.Field("onPointerExit", &PointerEvents::onPointerExit);
    c.Field("onPointerDown", &PointerEvents::onPointerDown);
    c.Field("onPointerUp", &PointerEvents::onPointerUp);
}

}  // namespace ls
