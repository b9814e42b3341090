#include "population/CharacterColor2D.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(CharacterColor2D) {
    c.Field("spriteGroups", &CharacterColor2D::spriteGroups);
}

void CharacterColor2D::Start() {
    Random& random = scene().random();
    for (SpriteGroup& group : spriteGroups) {
        // Red, green, blue drawn in that order, so a seeded run colours the same way.
        const float r = random.Range(0.0f, 1.0f);
        const float g = random.Range(0.0f, 1.0f);
        const float b = random.Range(0.0f, 1.0f);
        group.color = Vec4(r, g, b, 1.0f);
        for (const Ref<SpriteRenderer>& sprite : group.sprites)
            if (SpriteRenderer* s = sprite.get()) s->SetColor(group.color);
    }
}

}  // namespace ls
