/*
 * Gives each scene a single ReplayDesk, added the first time somebody asks for it.
 */
#include "runtime/engine/ReplayDesk.h"

#include <memory>

#include "runtime/scene/Scene.h"

namespace ls {

ReplayDesk& ReplayDesk::Of(Scene& scene) {
    if (ReplayDesk* d = scene.system<ReplayDesk>()) return *d;
    return *scene.AddSystem(std::make_unique<ReplayDesk>());
}

}  // namespace ls
