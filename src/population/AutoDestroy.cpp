#include "population/AutoDestroy.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(AutoDestroy) {
    c.Field("DestroyTime", &AutoDestroy::DestroyTime);
}

void AutoDestroy::Update() {
    // Tested before counting down: a frame that begins with no time left is the last one.
    if (DestroyTime > 0.0f) DestroyTime -= time().deltaTime;
    else if (!gameObject().destroyed()) scene().Destroy(&gameObject());
}

}  // namespace ls
