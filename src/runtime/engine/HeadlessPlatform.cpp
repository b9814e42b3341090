/*
 * Gives each frame the same screen size and time step, and never ends the run itself.
 */
#include "runtime/engine/HeadlessPlatform.h"

#include "runtime/scene/Scene.h"

namespace ls {

bool HeadlessPlatform::BeginFrame(Scene& scene, float& deltaTime) {
    scene.SetScreenSize(1920, 1080);
    deltaTime = frameTime_;
    return true;
}

}  // namespace ls
