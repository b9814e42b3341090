#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/engine/CommandLine.h"
#include "runtime/engine/Replay.h"

namespace ls {

class ReplayPlayer;
class ReplayRecorder;
class Scene;
class SettingsStore;

// The engine's side of replays, in one place: recording every match of a run beside the
// settings store, playing a file back (--replay), and watching the match just played from the
// end panel. A replay is played on a settings store of its own in a fresh temporary folder,
// filled with what the match started with, so watching never changes the player's totals.
class ReplaySession {
public:
    ReplaySession();
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Before the store is opened. For --replay: reads the file, checks that this build and
    // data can reproduce it, and points the options at its level, length and own store. Else
    // it prepares the recorder. False with one line (the run stops with exit status 2).
    bool Prepare(CommandLine& options, const std::filesystem::path& dataFolder, std::string& error);
    // The scene and its store exist: a replay's generator state and stored settings go in.
    void SceneReady(Scene& scene, SettingsStore& store);
    // A level is about to be read (nextFrame: the engine's number of its first frame).
    void LevelLoading(Scene& scene, int level, int64_t nextFrame);
    // This frame's input is complete (platform, script, autoplay): record it, or replace it
    // with the recorded one and set `dt`. `scriptCalled`: a script called a method directly.
    void Frame(Scene& scene, int64_t frame, float& dt, bool scriptCalled);
    // After the frame's end: starts or ends watching. False when a --replay run is done.
    bool AfterFrame(Scene& scene, SettingsStore& playerStore, int64_t frame);
    // The run is over: the match in progress is written. A reason when it could not be.
    std::string Finish();
    // The end panel's replay is playing: the autoplay player waits (it would only be ignored).
    bool watching() const { return watching_; }
    // The file the last match went to (empty: none yet).
    std::string lastFile() const;

private:
    // A fresh temporary folder of this run's own for the replay's settings store.
    bool MakeOwnFolder(std::string& error);
    void StartWatching(Scene& scene);
    void StopWatching(Scene& scene, SettingsStore& playerStore);

    bool playback_ = false;  // a --replay run
    bool watching_ = false;  // the end panel's replay, in this run
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<ReplayPlayer> player_;
    int64_t playFrame_ = 0;
    std::filesystem::path ownFolder_;
    std::unique_ptr<SettingsStore> ownStore_;
    Replay pending_;  // a --replay file until the scene exists
};

}  // namespace ls
