#pragma once
#include <string>

namespace ls {

class Scene;

// What drives the frame loop: the headless runner (fixed frame time, scripted input) or the
// window (real time, SDL input, OpenGL drawing). The engine calls, once per frame:
//   BeginFrame -> Scene::RunFrame(dt) -> Render -> Scene::EndFrame
class Platform {
public:
    virtual ~Platform() = default;
    // Fills the scene's input for this frame and says how much real time passed. False: stop.
    virtual bool BeginFrame(Scene& scene, float& deltaTime) = 0;
    // Draws the frame (the window), or nothing (headless).
    virtual void Render(Scene& scene) = 0;
    // The run is over (last frame done, window closed, or the game quit).
    virtual void Shutdown(Scene&) {}
    // Writes a PNG of the last frame drawn; false with a reason when this platform cannot.
    virtual bool Screenshot(const std::string& path, std::string& why) {
        (void)path;
        why = "this platform draws nothing";
        return false;
    }
};

}  // namespace ls
