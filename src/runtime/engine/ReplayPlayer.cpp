/*
 * Rebuilds each frame's input by applying the recorded changes to an Input that lives from call to
 * call, then copies it over the scene's own.
 */
#include "runtime/engine/ReplayPlayer.h"

#include "runtime/scene/Scene.h"

namespace ls {

void ReplayPlayer::Apply(Scene& scene, int64_t frame, float& dt) {
    // Frame 0 starts from a fresh Input, as the recorder's comparison does, so there is no earlier
    // frame to close.
    if (frame > 0) input_.BeginFrame();
    using Kind = Replay::Event::Kind;
    const auto& events = replay_.events;
    // next_ only moves forward, so frames must be asked for in rising order. With dt events at
    // frames 0 and 5, frames 1 to 4 reuse the first.
    while (next_ < events.size() && events[next_].frame <= frame) {
        const Replay::Event& e = events[next_++];
        switch (e.kind) {
            case Kind::Dt: dt_ = e.amount; break;
            case Kind::Screen:
                width_ = static_cast<int>(e.point.x);
                height_ = static_cast<int>(e.point.y);
                break;
            case Kind::Move: input_.SetMousePosition(e.point); break;
            case Kind::Down:
                input_.SetMousePosition(e.point);
                input_.PressMouse();
                break;
            case Kind::Up:
                input_.SetMousePosition(e.point);
                input_.ReleaseMouse();
                break;
            case Kind::Scroll: input_.AddScroll(e.amount); break;
            case Kind::Key: input_.PressKey(e.key); break;
            case Kind::TouchSupport: input_.SetTouchSupported(e.flag); break;
            case Kind::Touches: input_.SetTouches(e.touches); break;
        }
    }
    scene.input() = input_;
    scene.SetScreenSize(width_, height_);
    dt = dt_;
}

}  // namespace ls
