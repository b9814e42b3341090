#include "runtime/platform/sdl/SdlPlatform.h"

#include <algorithm>
#include <cstdio>

#include <string>

#include <SDL.h>

#include "runtime/audio/AudioSystem.h"
#include "runtime/engine/BuildProgress.h"
#include "runtime/gfx/FrameRenderer.h"
#include "runtime/gfx/ScreenshotWriter.h"
#include "runtime/input/Input.h"
#include "runtime/platform/PlayerSettings.h"
#include "runtime/platform/sdl/GameIcon.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {
namespace {

// A stall (a level load, the window dragged) must not become one huge game step.
constexpr double kMaxFrameSeconds = 0.25;
// Frames the F3 graph shows (two seconds at 60 fps).
constexpr size_t kGraphFrames = 120;

}  // namespace

SdlPlatform::SdlPlatform(Options options) : options_(options) {}

SdlPlatform::~SdlPlatform() {
    if (scene_) {
        if (AudioSystem* a = scene_->system<AudioSystem>()) a->SetSink(nullptr);
        if (BuildProgress* p = scene_->system<BuildProgress>()) p->SetListener(nullptr);
    }
    audio_.Close();
    loading_.reset();
    renderer_.reset();  // its GL objects go while the context is still current
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlPlatform::Open(Scene& scene, std::string& why) {
    scene_ = &scene;
    const char* const kNoDisplay =
        "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless, see --help";
    // Without either, SDL's search for a display prints its own noise and ends off screen.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
        why = kNoDisplay;
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // With no display SDL falls back to drawing off screen, and the game would run where nobody
    // sees it. That driver serves only someone who asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        !(asked && std::string(asked) == driver)) {
        why = kNoDisplay;
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The world is drawn off-screen with its own depth and samples, and the window only shows
    // it; without samples it is drawn straight into the window, which then needs a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options_.keepOffscreen ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    {
        // The window the player left last time, unless this run was told otherwise.
        const PlayerSettings& player = PlayerSettings::Of(scene);
        playerWindowVersion_ = player.windowVersion();
        if (!options_.sizeGiven && player.hasWindowSize()) {
            options_.width = player.windowWidth();
            options_.height = player.windowHeight();
        }
        if (!options_.fullscreenGiven && !options_.sizeGiven && player.fullscreen()) options_.fullscreen = true;
    }
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Last Streets", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(options_.width, 320),
                               std::max(options_.height, 200), flags);
    if (!window_) {
        why = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 200);
    {
        // The desktop shows the game's own icon in its task bar and switcher.
        std::vector<uint8_t> icon = GameIcon::Draw(64);
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(window_, surface);
            SDL_FreeSurface(surface);
        }
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (options_.vsync) {
        // Adaptive vsync where the driver has it (a missed frame tears instead of halving the rate).
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    if (!gl_.Load([](const char* name) -> void* { return SDL_GL_GetProcAddress(name); }, why)) return false;

    renderer_ = std::make_unique<FrameRenderer>(gl_);
    std::string warning;
    if (!renderer_->Init(why, warning)) return false;
    int depthBits = 0;
    if (!options_.keepOffscreen && SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16)
        renderer_->SetWindowDrawing(true);
    if (!warning.empty()) scene.log().Warning(warning);

    loading_ = std::make_unique<LoadingScreen>();
    BuildProgress::Of(scene).SetListener([this](const std::string& what, float fraction) { ShowLoading(what, fraction); });
    scene.input().SetTouchSupported(SDL_GetNumTouchDevices() > 0);
    if (options_.sound) {
        std::string soundWhy;
        if (audio_.Open(soundWhy)) {
            if (AudioSystem* a = scene.system<AudioSystem>()) a->SetSink([this](const float* s, int n) { audio_.Queue(s, n); });
        } else {
            scene.log().Warning(soundWhy + " (the game runs silent)");
        }
    }
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

int SdlPlatform::TouchIndex(int64_t finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest id no finger on the glass (or one just lifted) holds, like phones number them.
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = pendingEnds_.count(id) > 0;
        for (const auto& [f, i] : fingers_) taken = taken || i == id;
        if (!taken) break;
    }
    fingers_[finger] = id;
    return id;
}

void SdlPlatform::HandleEvent(Scene& scene, const SDL_Event& e) {
    Input& in = scene.input();
    const float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1.0f;
    const float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH_) : 1.0f;
    auto mouseAt = [&](int x, int y) {
        return Vec2(static_cast<float>(x) * sx, static_cast<float>(drawableH_) - static_cast<float>(y) * sy);
    };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEMOTION:
            in.SetMouseInside(true);
            in.SetMousePosition(mouseAt(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            in.SetMousePosition(mouseAt(e.button.x, e.button.y));
            if (e.button.button == SDL_BUTTON_LEFT) in.PressMouse();
            break;
        case SDL_MOUSEBUTTONUP:
            in.SetMousePosition(mouseAt(e.button.x, e.button.y));
            if (e.button.button == SDL_BUTTON_LEFT) in.ReleaseMouse();
            break;
        case SDL_MOUSEWHEEL: {
            // One notch is 0.1 on the game's scroll axis; smooth wheels and touchpads give parts.
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            in.AddScroll(notches * 0.1f);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            in.SetTouchSupported(true);
            const Vec2 at(e.tfinger.x * static_cast<float>(drawableW_), (1.0f - e.tfinger.y) * static_cast<float>(drawableH_));
            const int id = TouchIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            const Touch* current = nullptr;
            for (const Touch& t : in.touches())
                if (t.fingerId == id) current = &t;
            Touch t;
            t.fingerId = id;
            t.position = at;
            if (e.type == SDL_FINGERDOWN) {
                t.phase = TouchPhase::Began;
            } else if (e.type == SDL_FINGERMOTION) {
                // A touch keeps its Began for the frame it came down in, wherever it moved since.
                t.phase = current && current->phase == TouchPhase::Began ? TouchPhase::Began : TouchPhase::Moved;
            } else {
                fingers_.erase(e.tfinger.fingerId);
                if (current && current->phase == TouchPhase::Began) {
                    // Down and up within one frame: the game sees the touch begin now and end next frame.
                    pendingEnds_[id] = at;
                    t.phase = TouchPhase::Began;
                } else {
                    t.phase = TouchPhase::Ended;
                }
            }
            in.UpdateTouch(t);
            break;
        }
        case SDL_KEYUP:
        case SDL_KEYDOWN: {
            // The camera's keys by their place on the keyboard, so WASD works on any layout
            // (Cyrillic, AZERTY); they are held, not pressed.
            Key held = Key::Count;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_LEFT: held = Key::Left; break;
                case SDL_SCANCODE_RIGHT: held = Key::Right; break;
                case SDL_SCANCODE_UP: held = Key::Up; break;
                case SDL_SCANCODE_DOWN: held = Key::Down; break;
                case SDL_SCANCODE_W: held = Key::W; break;
                case SDL_SCANCODE_A: held = Key::A; break;
                case SDL_SCANCODE_S: held = Key::S; break;
                case SDL_SCANCODE_D: held = Key::D; break;
                case SDL_SCANCODE_Q: held = Key::Q; break;
                case SDL_SCANCODE_E: held = Key::E; break;
                default: break;
            }
            if (held != Key::Count) {
                if (e.type == SDL_KEYUP) in.ReleaseKey(held);
                else if (!e.key.repeat) in.PressKey(held);
                break;
            }
            if (e.type == SDL_KEYUP || e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    in.PressKey(Key::Escape);
                    break;
                // The window's own keys act in Render, from the frame's input, so a scripted
                // key press works as a real one does.
                case SDLK_F3:
                    in.PressKey(Key::F3);
                    break;
                case SDLK_F4:
                    in.PressKey(Key::F4);
                    break;
                case SDLK_F11:
                    in.PressKey(Key::F11);
                    break;
                case SDLK_F12:
                    in.PressKey(Key::F12);
                    break;
                // The match's speed keys, on the number row and the keypad alike.
                case SDLK_1:
                case SDLK_KP_1:
                    in.PressKey(Key::Digit1);
                    break;
                case SDLK_2:
                case SDLK_KP_2:
                    in.PressKey(Key::Digit2);
                    break;
                case SDLK_3:
                case SDLK_KP_3:
                    in.PressKey(Key::Digit3);
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && in.GetMouseButton()) in.ReleaseMouse();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.ReleaseAllKeys();
            // A pointer that left the window stops the screen-edge pan.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.SetMouseInside(false);
            if (e.window.event == SDL_WINDOWEVENT_ENTER) in.SetMouseInside(true);
            break;
        default:
            break;
    }
}

bool SdlPlatform::IsFullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlPlatform::ToggleFullscreen() {
    const bool full = IsFullscreen();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (scene_ && !options_.sizeGiven) PlayerSettings::Of(*scene_).RememberWindow(!full, windowedW_, windowedH_);
}

void SdlPlatform::ApplyPlayerWindow(Scene& scene) {
    const PlayerSettings& player = PlayerSettings::Of(scene);
    if (player.windowVersion() == playerWindowVersion_) return;
    playerWindowVersion_ = player.windowVersion();
    const bool full = IsFullscreen();
    if (player.fullscreen() != full) SDL_SetWindowFullscreen(window_, player.fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (player.hasWindowSize() && (player.windowWidth() != windowedW_ || player.windowHeight() != windowedH_)) {
        // A fullscreen window takes the size when it next leaves fullscreen.
        SDL_SetWindowSize(window_, player.windowWidth(), player.windowHeight());
        if (!player.fullscreen()) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        windowedW_ = player.windowWidth();
        windowedH_ = player.windowHeight();
    }
}

bool SdlPlatform::BeginFrame(Scene& scene, float& deltaTime) {
    if (!window_ || !renderer_) return false;
    const uint64_t now = SDL_GetPerformanceCounter();
    lastFrameSeconds_ = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    const double ms = lastFrameSeconds_ * 1000.0;
    frameMsAverage_ = frameMsAverage_ <= 0.0 ? ms : frameMsAverage_ * 0.95 + ms * 0.05;
    recentFrameMs_.push_back(static_cast<float>(ms));
    if (recentFrameMs_.size() > kGraphFrames) recentFrameMs_.erase(recentFrameMs_.begin());

    ApplyPlayerWindow(scene);
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    if (!IsFullscreen()) {
        windowedW_ = windowW_;
        windowedH_ = windowH_;
    }
    Input& in = scene.input();
    for (const auto& [id, at] : pendingEnds_) {
        Touch t;
        t.fingerId = id;
        t.position = at;
        t.phase = TouchPhase::Ended;
        in.UpdateTouch(t);
    }
    pendingEnds_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(scene, e);
    if (quit_) return false;
    // The window may have changed size while the events were read.
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    scene.SetScreenSize(std::max(drawableW_, 1), std::max(drawableH_, 1));

    if (options_.fixedDeltaTime > 0.0f) deltaTime = options_.fixedDeltaTime;
    else deltaTime = static_cast<float>(std::clamp(lastFrameSeconds_, 0.0, kMaxFrameSeconds));
    frameDelta_ = deltaTime;
    return true;
}

std::string SdlPlatform::OverlayText(Scene& scene) const {
    const FrameStats& s = renderer_->stats();
    const QualityLevel& q = QualitySettings::Of(scene).current();
    char text[512];
    std::snprintf(text, sizeof text,
                  "%.0f fps  %.2f ms\n"
                  "draw calls %d  instances %lld\n"
                  "triangles %lld  quads %d  lights %d\n"
                  "%dx%d  quality %s  MSAA %dx  shadow map %d",
                  frameMsAverage_ > 0.0 ? 1000.0 / frameMsAverage_ : 0.0, frameMsAverage_, s.drawCalls,
                  static_cast<long long>(s.instances), static_cast<long long>(s.triangles), s.quads, s.pointLights, drawableW_, drawableH_,
                  q.name.c_str(), s.samples, s.shadowMapSize);
    return text;
}

void SdlPlatform::Render(Scene& scene) {
    if (!renderer_) return;
    const Input& in = scene.input();
    if (in.GetKeyDown(Key::F3)) overlay_ = !overlay_;
    if (in.GetKeyDown(Key::F11)) ToggleFullscreen();
    if (in.GetKeyDown(Key::F12)) screenshotRequested_ = true;
    if (overlay_) {
        renderer_->Draw(scene, std::max(drawableW_, 1), std::max(drawableH_, 1), frameDelta_, OverlayText(scene), recentFrameMs_);
    } else {
        renderer_->Draw(scene, std::max(drawableW_, 1), std::max(drawableH_, 1), frameDelta_, "");
    }
    if (screenshotRequested_) {
        screenshotRequested_ = false;
        const std::string path = ScreenshotWriter::PicturesPath();
        std::string why;
        if (Screenshot(path, why)) scene.log().Info("screenshot " + path);
        else scene.log().Warning("screenshot " + path + ": " + why);
    }
    renderer_->Present();
    SDL_GL_SwapWindow(window_);
}

void SdlPlatform::ShowLoading(const std::string& what, float fraction) {
    if (!renderer_ || !loading_ || !scene_ || !window_) return;
    // The level's own first frame follows the end at once.
    if (fraction >= 1.0f) return;
    const uint64_t now = SDL_GetPerformanceCounter();
    const uint64_t frame = SDL_GetPerformanceFrequency() / 30;
    if (fraction > 0.0f && now - lastLoadingDraw_ < frame) return;
    lastLoadingDraw_ = now;
    // Keeps the desktop from calling the window frozen; the events wait in SDL's queue for the
    // game's next frame.
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    const SettingsStore* store = scene_->store();
    // The menu's key: 2 is English, anything else Russian; before the menu ever ran, English.
    const bool english = !store || !store->HasKey("GameLanguage") || store->GetInt("GameLanguage") == 2;
    loading_->Set(fraction, english, what == "level 0");
    loading_->Draw(*renderer_, w, h, QualitySettings::Of(*scene_).level());
    renderer_->Present();
    SDL_GL_SwapWindow(window_);
}

void SdlPlatform::Shutdown(Scene& scene) {
    // A border dragged during the run is kept for the next start (once, not at every step of the drag).
    if (window_ && !options_.sizeGiven && windowedW_ > 0) PlayerSettings::Of(scene).RememberWindow(IsFullscreen(), windowedW_, windowedH_);
    if (AudioSystem* a = scene.system<AudioSystem>()) a->SetSink(nullptr);
    audio_.Close();
}

bool SdlPlatform::Screenshot(const std::string& path, std::string& why) {
    if (!renderer_) {
        why = "the window is not open";
        return false;
    }
    return ScreenshotWriter::WritePng(path, renderer_->width(), renderer_->height(), renderer_->ReadPixels(), why);
}

}  // namespace ls
