/*
 * Gives loading and dumping named access to a sprite's picture, tint, size and facing, with text
 * names for the facing values.
 */
#include "runtime/render/SpriteRenderer.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

EnumNameList<SpriteFacing> EnumNames(SpriteFacing) {
    // In the order of SpriteFacing's enumerators: ground is 0, object is 2.
    static const char* const kNames[] = {"ground", "camera", "object"};
    return {kNames, 3};
}

LS_CLASS(SpriteRenderer) {
    c.Field("sprite", &SpriteRenderer::sprite);
    c.Field("color", &SpriteRenderer::color);
    c.Field("size", &SpriteRenderer::size);
    c.Field("facing", &SpriteRenderer::facing);
}

}  // namespace ls
