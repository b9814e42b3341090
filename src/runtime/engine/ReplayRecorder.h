#pragma once
#include <cstdint>
#include <string>

#include "runtime/engine/Replay.h"
#include "runtime/input/Input.h"

namespace ls {

class Scene;

// Records every match of a run: at each load of a playable level it notes the generator's state
// and the settings store, then each frame what came in (frame time, screen size, pointer, keys,
// wheel, touches, as the platform and any script left them), and when the level is left or the
// run ends it writes the match to a file in its folder, keeping the newest kKeep and removing
// older ones. Only its own files (match-*.lsreplay) are ever removed.
class ReplayRecorder {
public:
    static constexpr int kKeep = 20;

    // `folder` is made when the first match is written. `build` and `data` are the fingerprints.
    ReplayRecorder(std::string folder, std::string build, std::string data, int quality, std::string ads);

    // A level is being loaded (before its objects are created). Ends the match in progress.
    void LevelLoading(Scene& scene, int level, int64_t nextFrame);
    // What came in for this frame (call after the input is filled, before the frame runs).
    void Frame(const Scene& scene, int64_t frame, float dt);
    // Ends the match in progress; writes it. False with a one-line reason when it cannot be written.
    bool Finish(std::string& error);
    // The file of the last match written (empty: none yet).
    const std::string& lastFile() const { return lastFile_; }
    // A match that no input replay can repeat (a script called the game's methods directly).
    void Spoil() { spoiled_ = true; }
    bool recording() const { return recording_; }

    // The file names this recorder writes, newest last by name; the rest of the folder is not ours.
    static bool IsReplayName(const std::string& name);

private:
    bool Write(std::string& error);
    void Prune() const;

    std::string folder_, build_, data_;
    int quality_;
    std::string ads_;
    bool recording_ = false;
    bool spoiled_ = false;
    Replay replay_;
    int64_t firstFrame_ = 0, lastFrame_ = -1;
    // What the previous frame left, to write changes only.
    Input last_;
    float lastDt_ = -1.0f;
    int lastW_ = -1, lastH_ = -1;
    int sequence_ = 0;
    std::string lastFile_;
};

}  // namespace ls
