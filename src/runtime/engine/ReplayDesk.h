#pragma once
#include "runtime/scene/SceneSystem.h"

namespace ls {

class Scene;

// Where the game asks the engine about replays: the end panel's "Watch replay" button asks to
// watch the match just played, and the engine says whether one is being watched (the button
// then does nothing) and whether the match can be watched at all (it is being recorded).
class ReplayDesk : public SceneSystem {
public:
    static ReplayDesk& Of(Scene& scene);

    // Game side.
    void RequestWatch() { watchRequested_ = true; }
    bool watching() const { return watching_; }
    bool recording() const { return recording_; }

    // Engine side.
    bool TakeWatchRequest() {
        const bool r = watchRequested_;
        watchRequested_ = false;
        return r;
    }
    void SetWatching(bool on) { watching_ = on; }
    void SetRecording(bool on) { recording_ = on; }

private:
    bool watchRequested_ = false;
    bool watching_ = false;
    bool recording_ = false;
};

}  // namespace ls
