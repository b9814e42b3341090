#pragma once
#include <cstdint>
#include <string>

#include "runtime/engine/Replay.h"
#include "runtime/input/Input.h"

namespace ls {

class Scene;

// Plays a recorded match back: each frame it sets the frame time, the screen size and the input
// exactly as they were, whatever the platform gathered (a viewer's mouse over the window changes
// nothing), until the recorded frames are done.
class ReplayPlayer {
public:
    explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}

    // Frame `frame` of the match (from 0): sets the scene's input and screen size, and `dt`.
    void Apply(Scene& scene, int64_t frame, float& dt);
    bool finished(int64_t frame) const { return frame >= replay_.frames; }
    const Replay& replay() const { return replay_; }

private:
    Replay replay_;
    size_t next_ = 0;
    Input input_;
    float dt_ = 1.0f / 60.0f;
    int width_ = 1920, height_ = 1080;
};

}  // namespace ls
