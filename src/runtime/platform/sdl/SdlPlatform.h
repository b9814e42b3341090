#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/engine/Platform.h"
#include "runtime/gfx/GlApi.h"
#include "runtime/platform/sdl/LoadingScreen.h"
#include "runtime/platform/sdl/SdlAudioOutput.h"

struct SDL_Window;
union SDL_Event;

namespace ls {

class FrameRenderer;

// The game in a window: SDL2 for the window, the OpenGL 3.3 context, mouse, touch, keys and the
// sound device; the FrameRenderer draws. Keys of its own: F11 fullscreen, F12 a screenshot into
// the pictures folder, F3 the frame-time overlay (they still reach the game's input).
class SdlPlatform final : public Platform {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool vsync = true;
        // > 0: every frame advances this much (frame-limited look checks repeat exactly);
        // 0: real time.
        float fixedDeltaTime = 0.0f;
        bool sound = true;
        // Given on the command line: then the player's stored window (PlayerSettings) is neither
        // used nor overwritten for this run.
        bool sizeGiven = false;
        bool fullscreenGiven = false;
        // Draw every frame off-screen, even without MSAA: the run ends with a screenshot, read
        // after the window's buffers were swapped.
        bool keepOffscreen = false;
    };

    explicit SdlPlatform(Options options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window, the GL context and the sound device and hands the sound sink to the
    // scene's AudioSystem. False with the reason (no display, no OpenGL 3.3).
    bool Open(Scene& scene, std::string& why);

    bool BeginFrame(Scene& scene, float& deltaTime) override;
    void Render(Scene& scene) override;
    void Shutdown(Scene& scene) override;
    bool Screenshot(const std::string& path, std::string& why) override;

    FrameRenderer& renderer() { return *renderer_; }
    // Real seconds the last BeginFrame-to-BeginFrame took (not clamped).
    double lastFrameSeconds() const { return lastFrameSeconds_; }

private:
    void HandleEvent(Scene& scene, const SDL_Event& e);
    int TouchIndex(int64_t finger, bool create);
    void ToggleFullscreen();
    // Follows what the player chose in the settings panel since the last frame.
    void ApplyPlayerWindow(Scene& scene);
    bool IsFullscreen() const;
    // Draws the loading screen from inside a level's build (the frame loop stands still then).
    void ShowLoading(const std::string& what, float fraction);
    std::string OverlayText(Scene& scene) const;

    Options options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    GlApi gl_;
    std::unique_ptr<FrameRenderer> renderer_;
    SdlAudioOutput audio_;
    int drawableW_ = 0, drawableH_ = 0;
    int windowW_ = 0, windowH_ = 0;
    uint64_t lastCounter_ = 0;
    double lastFrameSeconds_ = 0.0;
    float frameDelta_ = 0.0f;
    double frameMsAverage_ = 0.0;
    std::vector<float> recentFrameMs_;  // oldest first, for the F3 graph
    bool overlay_ = false;
    bool screenshotRequested_ = false;
    bool quit_ = false;
    uint32_t playerWindowVersion_ = 0;
    std::unique_ptr<LoadingScreen> loading_;
    uint64_t lastLoadingDraw_ = 0;
    int windowedW_ = 0, windowedH_ = 0;  // the last size the window had while not fullscreen
    Scene* scene_ = nullptr;
    std::map<int64_t, int> fingers_;  // SDL finger id -> the game's small finger id
    std::map<int, Vec2> pendingEnds_;  // fingers lifted in the frame they touched down
};

}  // namespace ls
