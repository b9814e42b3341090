/*
 * Registers the fields that concrete graphics share.
 */
#include "runtime/ui/Graphic.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

// A pure virtual destructor still needs a body, because derived destructors call it.
Graphic::~Graphic() = default;

LS_CLASS(Graphic) {
    c.Field("color", &Graphic::color);
    c.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace ls
