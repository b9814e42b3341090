
#include "runtime/anim/AnimationSystem.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/engine/Engine.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/render/MaterialLibrary.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

namespace ls {

// Systems run their phases in the order they were added, so the order here is the frame order:
// interface events first, then physics, then what advances after the behaviours' steps
// (agents move, then animation reads their motion, then sound, which animation events may start).
bool InstallSystems(Scene& scene, const CommandLine& options, std::string& error) {
    UiSystem::Of(scene);
    // The step's queries and the animators' marks on every core unless told otherwise, as the
    // paths are: the results come out the same for any number.
    const int threads = options.threads > 0 ? options.threads : WorkerPool::AvailableCores();
    PhysicsWorld::Of(scene).SetQueryThreads(threads);
    NavigationSystem& navigation = NavigationSystem::Of(scene);
    if (options.threads > 0) navigation.settings().pathThreads = options.threads;
    AnimationSystem::Of(scene).SetThreads(threads);
    AudioSystem* audio = scene.AddSystem(std::make_unique<AudioSystem>(scene));
    if (!options.audioWavPath.empty() && !audio->RecordTo(options.audioWavPath, error)) return false;
    RenderSettings::Of(scene);
    MaterialLibrary::Of(scene);
    QualitySettings& quality = QualitySettings::Of(scene);
    if (options.quality >= 0) quality.SetLevel(options.quality);
    return true;
}

bool LocateWidget(Scene& scene, const std::string& name, Vec2& screenPx) {
    const UiSystem* ui = scene.system<UiSystem>();
    return ui && ui->WidgetCenter(name, screenPx);
}

}  // namespace ls
