#include "runtime/engine/ReplayPlayer.h"

#include "runtime/scene/Scene.h"

namespace ls {

void ReplayPlayer::Apply(Scene& scene, int64_t frame, float& dt) {
    using Kind = Replay::Event::Kind;
    const auto& events = replay_.events;
    if (frame == 0) {
        // Held from before the match: pressed, then the edges cleared as a frame's end would.
        bool held = false;
        for (const Replay::Event& e : events) {
            if (e.frame != 0) break;
            if (e.kind == Kind::Held) input_.PressKey(e.key), held = true;
            if (e.kind == Kind::HeldMouse) input_.PressMouse(), held = true;
        }
        if (held) input_.BeginFrame();
    } else {
        input_.BeginFrame();
    }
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
            case Kind::KeyUp: input_.ReleaseKey(e.key); break;
            case Kind::Inside: input_.SetMouseInside(e.flag); break;
            case Kind::Held:
            case Kind::HeldMouse: break;
            case Kind::TouchSupport: input_.SetTouchSupported(e.flag); break;
            case Kind::Touches: input_.SetTouches(e.touches); break;
        }
    }
    scene.input() = input_;
    scene.SetScreenSize(width_, height_);
    dt = dt_;
}

}  // namespace ls
