#include "runtime/audio/AudioSystem.h"
#include "runtime/engine/Engine.h"
#include "runtime/scene/Scene.h"

namespace ls {

bool InstallSystems(Scene& scene, const CommandLine& options, std::string& error) {
    AudioSystem* audio = scene.AddSystem(std::make_unique<AudioSystem>(scene));
    if (!options.audioWavPath.empty() && !audio->RecordTo(options.audioWavPath, error)) return false;
    return true;
}

bool LocateWidget(Scene& scene, const std::string& name, Vec2& at) {
    (void)scene;
    (void)name;
    (void)at;
    return false;
}

}  // namespace ls
