#include "runtime/engine/Engine.h"
#include "runtime/scene/Scene.h"

namespace ls {

void InstallSystems(Scene& scene, const CommandLine& options) {
    (void)scene;
    (void)options;
}

bool LocateWidget(Scene& scene, const std::string& name, Vec2& at) {
    (void)scene;
    (void)name;
    (void)at;
    return false;
}

}  // namespace ls
