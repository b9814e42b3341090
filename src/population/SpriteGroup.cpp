/*
 * Registers the colour and sprite list of SpriteGroup as named fields.
 */
#include "population/SpriteGroup.h"

#include "runtime/scene/FieldTraits.h"

namespace ls {

LS_RECORD(SpriteGroup) {
    r.Field("color", &SpriteGroup::color);
    r.Field("sprites", &SpriteGroup::sprites);
}

}  // namespace ls
