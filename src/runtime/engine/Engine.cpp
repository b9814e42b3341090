/*
 * Sets up a run, steps it frame by frame and closes it. Prepare builds the parts in the order they
 * depend on each other: output checks, replays, scene, store, loader, script, systems, and last
 * the level loader that LoadFirstLevel needs. Each Tick takes input from the platform, then from
 * the agent and the script, shows it to the replay session, and lets the scene run and the
 * platform draw. Errors in a frame go to error_, which Run prints after the loop and turns into
 * the exit status.
 */
#include "runtime/engine/Engine.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "runtime/data/DataLoader.h"
#include "runtime/engine/BuildProgress.h"
#include "runtime/engine/BuildProgressPrinter.h"
#include "runtime/engine/InputAgent.h"
#include "runtime/engine/Platform.h"
#include "runtime/engine/ReplaySession.h"
#include "runtime/engine/ScriptPlayer.h"
#include "runtime/engine/StateDump.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

Engine::Engine(CommandLine options) : options_(std::move(options)) {}

void Engine::SetAgent(std::unique_ptr<InputAgent> agent) { agent_ = std::move(agent); }

std::string Engine::lastReplayFile() const { return replays_ ? replays_->lastFile() : std::string(); }

// Members are destroyed in reverse order of declaration, which would take the replay session, the
// script and the loader away before the scene. Resetting scene_ in the body keeps them alive while
// its objects go.
Engine::~Engine() {
    // Objects go before the systems and the store they may use while going.
    scene_.reset();
}

namespace {

// A file the run will write at its end: found unwritable only after minutes of simulation, the
// run would be wasted, so its folder is checked before anything starts.
bool CanWriteLater(const char* flag, const std::string& path, std::string& error) {
    if (path.empty()) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    // A bare name such as "out.txt" has no parent path, so the current folder is the one checked.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        error = std::string(flag) + " " + path + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        error = std::string(flag) + " " + path + ": is a folder, not a file";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = std::string(flag) + " " + path + ": the folder " + folder.string() + " cannot be written to";
        return false;
    }
    return true;
}

}  // namespace

// The && matters: LoadFirstLevel uses the scene and the level loader that only a successful
// Prepare leaves in place.
bool Engine::Start(std::string& error) { return Prepare(error) && LoadFirstLevel(error); }

bool Engine::Prepare(std::string& error) {
    if (!CanWriteLater("--dump", options_.dumpPath, error) || !CanWriteLater("--screenshot", options_.screenshotPath, error) ||
        !CanWriteLater("--audio-wav", options_.audioWavPath, error))
        return false;
    // Replays: a file to play brings its level, length and settings; otherwise matches are recorded.
    replays_ = std::make_unique<ReplaySession>();
    if (!replays_->Prepare(options_, options_.dataDir.empty() ? DataFolder::Default(nullptr) : std::filesystem::path(options_.dataDir), error))
        return false;
    scene_ = std::make_unique<Scene>();
    // Seeded before the store, the systems and a level are attached, so random numbers drawn while
    // they are set up follow from the seed too.
    if (options_.seed) scene_->random().Seed(*options_.seed);

    std::string warning;
    const std::string storePath = options_.settingsPath.empty() ? SettingsStore::DefaultPath() : options_.settingsPath;
    // A file named on the command line may be anything (a typo, another program's data): it is
    // refused rather than moved aside like a damaged store of the player's own.
    store_ = std::make_unique<SettingsStore>(storePath, &warning,
                                             options_.settingsPath.empty() ? SettingsStore::Foreign::MoveAside
                                                                           : SettingsStore::Foreign::Refuse);
    if (store_->refused()) {
        error = "--settings " + warning;
        return false;
    }
    if (!warning.empty()) scene_->log().Warning(warning);
    scene_->SetStore(store_.get());
    replays_->SceneReady(*scene_, *store_);

    const std::filesystem::path data = options_.dataDir.empty() ? DataFolder::Default(nullptr) : std::filesystem::path(options_.dataDir);
    if (!std::filesystem::is_directory(data)) {
        error = data.string() + ": the data folder does not exist";
        return false;
    }
    loader_ = std::make_unique<DataLoader>(*scene_, DataFolder(data));

    if (!options_.scriptPath.empty()) {
        Script script;
        if (!Script::Load(options_.scriptPath, script, error)) return false;
        script_ = std::make_unique<ScriptPlayer>(std::move(script));
    }
    // Tick uses script_ without a null check when there is an agent, and appends the agent's
    // events to it. An agent without a script file therefore gets an empty script to feed.
    if (agent_ && !script_) script_ = std::make_unique<ScriptPlayer>(Script{});

    try {
        loader_->LoadLevelList();
        // Levels count from 0: with three levels, --level 2 is the last one accepted and 3 is
        // refused with "0 to 2".
        const int count = static_cast<int>(loader_->levels().size());
        if (options_.level >= count) {
            error = "--level " + std::to_string(options_.level) + ": the game has levels 0 to " + std::to_string(count - 1);
            return false;
        }
        if (!InstallSystems(*scene_, options_, error)) return false;
        if (script_) {
            script_->SetWidgetLocator([](Scene& s, const std::string& name, Vec2& at) { return LocateWidget(s, name, at); });
        }
        // A level's build reports its progress: printed when it is slow (always with --progress);
        // the window replaces the printer with its loading screen once it is open.
        BuildProgress::Of(*scene_).SetListener(BuildProgressPrinter(options_.progress ? 0.0 : 10.0));
        scene_->SetLevelLoader(
            [this](Scene& s, int index) {
                // The session hears of the level before it is built, with the frame the level
                // starts at. A load inside a tick belongs to a frame already under way, so the
                // level's first frame is the next one; before the loop it is frame_ itself.
                replays_->LevelLoading(s, index, ticking_ ? frame_ + 1 : frame_);
                BuildProgress::Scope building(BuildProgress::Of(s), "level " + std::to_string(index));
                loader_->LoadLevel(index);
            },
            count);
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool Engine::LoadFirstLevel(std::string& error) {
    try {
        scene_->LoadLevelNow(options_.level);
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool Engine::Tick(Platform& platform) {
    // A negative limit means none. With a limit of 3, frames 0, 1 and 2 run and the fourth call
    // stops here.
    if (options_.frames >= 0 && frame_ >= options_.frames) return false;
    if (scene_->quitRequested()) return false;
    float dt = 0.0f;
    if (!platform.BeginFrame(*scene_, dt)) return false;
    // The agent waits until the script has run out, and stays silent while a replay is being
    // watched, since the input then comes from the recording.
    if (agent_ && script_->finished() && !replays_->watching()) {
        std::vector<ScriptEvent> events;
        if (!agent_->Think(*scene_, runTime_, events, error_)) return false;
        for (ScriptEvent& e : events) {
            e.time = runTime_;
            script_->Append(e);
        }
    }
    // The count before and after Apply marks the events carried out in this frame: 4 before and 6
    // after means events 4 and 5 are searched for a Call.
    const size_t applied = script_ ? script_->applied() : 0;
    if (script_ && !script_->Apply(*scene_, runTime_, error_)) return false;
    bool called = false;
    for (size_t i = applied; script_ && i < script_->applied(); ++i)
        called = called || script_->script().events()[i].verb == ScriptEvent::Verb::Call;
    // Placed after the platform and the script have given their input and before RunFrame uses it.
    replays_->Frame(*scene_, frame_, dt, called);
    bool more = true;
    const auto frameBegin = std::chrono::steady_clock::now();
    try {
        // Read by the level loader set in Prepare. It must be cleared on the exception path as
        // well, or a later load would be given the wrong first frame.
        ticking_ = true;
        scene_->RunFrame(dt);
        platform.Render(*scene_);
        scene_->EndFrame();
        more = replays_->AfterFrame(*scene_, *store_, frame_);
        ticking_ = false;
    } catch (const DataError& e) {
        ticking_ = false;
        error_ = e.what();
        return false;
    }
    // Covers the scene, the drawing and the replay session's work after the frame, but not
    // BeginFrame, the agent or the script.
    if (options_.frameStats)
        frameTimes_.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameBegin).count());
    ++frame_;
    runTime_ += dt;
    return more && !scene_->quitRequested();
}

int Engine::Run(Platform& platform) {
    if (options_.frameStats) frameTimes_.Reserve(options_.frames);
    while (Tick(platform)) {
    }
    if (options_.frameStats) std::printf("%s\n", FrameTimes::Format(frameTimes_.Summarise()).c_str());
    int status = 0;
    const std::string unrecorded = replays_ ? replays_->Finish() : std::string();
    if (!unrecorded.empty()) std::fprintf(stderr, "laststreets: %s\n", unrecorded.c_str());
    if (!error_.empty()) {
        std::fprintf(stderr, "laststreets: %s\n", error_.c_str());
        status = 2;
    }
    if (status == 0 && !options_.screenshotPath.empty()) {
        std::string why;
        if (!platform.Screenshot(options_.screenshotPath, why)) {
            std::fprintf(stderr, "laststreets: --screenshot %s: %s\n", options_.screenshotPath.c_str(), why.c_str());
            status = 1;
        }
    }
    // Unlike the screenshot, the dump is written even after an error, and its own failure doesn't
    // replace an earlier status: 2 stays 2.
    if (!options_.dumpPath.empty()) {
        std::string why;
        if (!StateDump::Write(*scene_, options_.dumpPath, why)) {
            std::fprintf(stderr, "laststreets: %s\n", why.c_str());
            if (status == 0) status = 1;
        }
    }
    platform.Shutdown(*scene_);
    return status;
}

}  // namespace ls
