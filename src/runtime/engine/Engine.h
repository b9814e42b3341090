#pragma once
#include <memory>
#include <string>

#include "runtime/core/MathUtil.h"
#include "runtime/engine/CommandLine.h"
#include "runtime/engine/FrameTimes.h"

namespace ls {

class DataLoader;
class InputAgent;
class ReplaySession;
class Platform;
class Scene;
class ScriptPlayer;
class SettingsStore;

// The game as a program: the settings store, the level data, the scene with its systems, and
// the frame loop driven by a platform. The same engine runs headless and in a window.
class Engine {
public:
    explicit Engine(CommandLine options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Opens the store, reads the level list and the script, installs the runtime systems and
    // loads the first level. False with one line in `error` (bad data, bad script: exit status 2).
    bool Start(std::string& error);
    // Start in two halves, for a window: it opens between them, so that the first level's build
    // already shows the loading screen.
    bool Prepare(std::string& error);
    bool LoadFirstLevel(std::string& error);
    // One whole frame. False when the run is over: the frame limit, the window closed, the game
    // quit, or an error (then `error()` says which).
    bool Tick(Platform& platform);
    // Frames until the run is over, then the screenshot and the dump. Returns the exit status.
    int Run(Platform& platform);

    // A player made of code (the autoplay player), set before Start: its events go the script's way.
    void SetAgent(std::unique_ptr<InputAgent> agent);

    Scene& scene() { return *scene_; }
    DataLoader& loader() { return *loader_; }
    const std::string& error() const { return error_; }
    int64_t frames() const { return frame_; }
    // The replay file of the last match recorded in this run (empty: none yet).
    std::string lastReplayFile() const;

private:
    CommandLine options_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<DataLoader> loader_;
    std::unique_ptr<ScriptPlayer> script_;
    std::unique_ptr<InputAgent> agent_;
    std::unique_ptr<ReplaySession> replays_;
    bool ticking_ = false;
    int64_t frame_ = 0;
    double runTime_ = 0.0;
    std::string error_;
    FrameTimes frameTimes_;  // filled with --frame-stats
};

// Adds the runtime's systems (interface, physics, navigation, animation, sound, rendering
// settings) to a scene, in the order their phases must run.
bool InstallSystems(Scene& scene, const CommandLine& options, std::string& error);
// The centre of the named active widget in screen pixels (the script's `click WIDGET`).
bool LocateWidget(Scene& scene, const std::string& name, Vec2& screenPx);

}  // namespace ls
