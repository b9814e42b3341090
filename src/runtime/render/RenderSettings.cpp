/*
 * Finds the scene's ambient and fog settings, adding them with their defaults on first request.
 */
#include "runtime/render/RenderSettings.h"

#include <memory>

#include "runtime/scene/Scene.h"

namespace ls {

RenderSettings& RenderSettings::Of(Scene& scene) {
    if (RenderSettings* s = scene.system<RenderSettings>()) return *s;
    return *scene.AddSystem(std::make_unique<RenderSettings>());
}

}  // namespace ls
