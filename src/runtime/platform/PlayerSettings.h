#pragma once
#include <cstdint>
#include <string>

#include "runtime/scene/SceneSystem.h"

namespace ls {

class Scene;

// The player's own settings beyond the menu's: sound volumes and the window. They live in the
// settings store under keys of their own ("ls_" ...), read once when first asked for. A stored
// value out of range (an old or hand-edited store) is clamped for this run with one warning
// line, and the store keeps what it has until the player changes that setting.
//
// The audio system follows the volumes every frame; the window compares windowVersion() with
// what it last applied.
class PlayerSettings : public SceneSystem {
public:
    static constexpr const char* kMasterVolume = "ls_VolumeMaster";
    static constexpr const char* kMusicVolume = "ls_VolumeMusic";
    static constexpr const char* kEffectsVolume = "ls_VolumeEffects";
    static constexpr const char* kFullscreen = "ls_Fullscreen";
    static constexpr const char* kWindowWidth = "ls_WindowWidth";
    static constexpr const char* kWindowHeight = "ls_WindowHeight";

    // Volumes are in percent.
    static constexpr int32_t kDefaultMasterVolume = 100;
    static constexpr int32_t kDefaultMusicVolume = 70;
    static constexpr int32_t kDefaultEffectsVolume = 100;
    static constexpr int32_t kMinWindowWidth = 640, kMaxWindowWidth = 7680;
    static constexpr int32_t kMinWindowHeight = 360, kMaxWindowHeight = 4320;

    explicit PlayerSettings(Scene& scene);
    // The scene's settings, read from its store on first use.
    static PlayerSettings& Of(Scene& scene);

    int32_t masterVolume() const { return master_; }
    int32_t musicVolume() const { return music_; }
    int32_t effectsVolume() const { return effects_; }
    // The gains the mixer uses, 0..1.
    float masterGain() const { return static_cast<float>(master_) / 100.0f; }
    float musicGain() const { return static_cast<float>(music_) / 100.0f; }
    float effectsGain() const { return static_cast<float>(effects_) / 100.0f; }

    bool fullscreen() const { return fullscreen_; }
    // 0 x 0 until a size has been stored: the window then keeps its own default.
    int32_t windowWidth() const { return width_; }
    int32_t windowHeight() const { return height_; }
    bool hasWindowSize() const { return width_ > 0 && height_ > 0; }
    // Grows with every change the player asks for (not with what the window reports back).
    uint32_t windowVersion() const { return windowVersion_; }

    // Each setter clamps, stores the key and saves the store.
    void SetMasterVolume(int32_t percent);
    void SetMusicVolume(int32_t percent);
    void SetEffectsVolume(int32_t percent);
    void SetFullscreen(bool on);
    void SetWindowSize(int32_t width, int32_t height);
    // What the window itself became (the player dragged its border, pressed F11): remembered
    // for the next start, without asking the window to change again.
    void RememberWindow(bool fullscreen, int32_t width, int32_t height);

private:
    void Store(const char* key, int32_t value);
    void Save();

    Scene& scene_;
    int32_t master_ = kDefaultMasterVolume;
    int32_t music_ = kDefaultMusicVolume;
    int32_t effects_ = kDefaultEffectsVolume;
    bool fullscreen_ = false;
    int32_t width_ = 0, height_ = 0;
    uint32_t windowVersion_ = 0;
};

}  // namespace ls
