/*
 * Keeps the sound and window settings in memory and mirrors them to the scene's settings store.
 * The constructor reads what the store holds, and from then on the fields are what callers see. A
 * setter clamps, updates the field, writes the key and saves at once. Without a store the same
 * calls still work, but the values last only as long as this object.
 */
#include "runtime/platform/PlayerSettings.h"

#include <algorithm>
#include <memory>

#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

PlayerSettings::PlayerSettings(Scene& scene) : scene_(scene) {
    const SettingsStore* store = scene.store();
    if (!store) return;
    // Returns whether the key exists, not whether its value was in range. A missing key leaves the
    // field alone, so its default stands, while a stored volume of 150 becomes 100 with a warning
    // and still counts as present.
    auto take = [&](const char* key, int32_t& field, int32_t low, int32_t high) {
        if (!store->HasKey(key)) return false;
        const int32_t stored = store->GetInt(key);
        field = std::clamp(stored, low, high);
        if (field != stored)
            scene.log().Warning(std::string(key) + " " + std::to_string(stored) + " is out of range; using " +
                                std::to_string(field) + " (from " + std::to_string(low) + " to " + std::to_string(high) + ")");
        return true;
    };
    take(kMasterVolume, master_, 0, 100);
    take(kMusicVolume, music_, 0, 100);
    take(kEffectsVolume, effects_, 0, 100);
    int32_t full = 0;
    if (take(kFullscreen, full, 0, 1)) fullscreen_ = full != 0;
    int32_t w = 0, h = 0;
    // Both keys are read before either result is tested, so a bad height is reported even when the
    // width is missing.
    const bool haveW = take(kWindowWidth, w, kMinWindowWidth, kMaxWindowWidth);
    const bool haveH = take(kWindowHeight, h, kMinWindowHeight, kMaxWindowHeight);
    // Half a size is no size: the window keeps its default rather than guess the other side.
    if (haveW && haveH) {
        width_ = w;
        height_ = h;
    }
}

PlayerSettings& PlayerSettings::Of(Scene& scene) {
    if (PlayerSettings* p = scene.system<PlayerSettings>()) return *p;
    return *scene.AddSystem(std::make_unique<PlayerSettings>(scene));
}

void PlayerSettings::Store(const char* key, int32_t value) {
    if (SettingsStore* store = scene_.store()) store->SetInt(key, value);
}

void PlayerSettings::Save() {
    SettingsStore* store = scene_.store();
    // A failed save is reported only for a store that calls itself persistent; for another kind
    // the failure passes silently.
    if (store && !store->Save() && store->persistent())
        scene_.log().Warning("the sound and window settings could not be saved: " + store->lastError());
}

void PlayerSettings::SetMasterVolume(int32_t percent) {
    master_ = std::clamp(percent, 0, 100);
    Store(kMasterVolume, master_);
    Save();
}

void PlayerSettings::SetMusicVolume(int32_t percent) {
    music_ = std::clamp(percent, 0, 100);
    Store(kMusicVolume, music_);
    Save();
}

void PlayerSettings::SetEffectsVolume(int32_t percent) {
    effects_ = std::clamp(percent, 0, 100);
    Store(kEffectsVolume, effects_);
    Save();
}

void PlayerSettings::SetFullscreen(bool on) {
    fullscreen_ = on;
    Store(kFullscreen, on ? 1 : 0);
    Save();
    // The version moves last, when the new values are already in place, and it moves even if the
    // value is the same as before.
    ++windowVersion_;
}

void PlayerSettings::SetWindowSize(int32_t width, int32_t height) {
    width_ = std::clamp(width, kMinWindowWidth, kMaxWindowWidth);
    height_ = std::clamp(height, kMinWindowHeight, kMaxWindowHeight);
    Store(kWindowWidth, width_);
    Store(kWindowHeight, height_);
    Save();
    ++windowVersion_;
}

void PlayerSettings::RememberWindow(bool fullscreen, int32_t width, int32_t height) {
    // A size reported in fullscreen is ignored. Going from a remembered 1280 x 720 window to
    // fullscreen at 1920 x 1080 stores only the flag, and 1280 x 720 stays. With nothing changed,
    // the next line returns without touching the store.
    const bool sizeChanged = !fullscreen && (width != width_ || height != height_);
    if (fullscreen == fullscreen_ && !sizeChanged) return;
    fullscreen_ = fullscreen;
    Store(kFullscreen, fullscreen ? 1 : 0);
    // A fullscreen window's size is the screen's: the windowed size stays the one to come back to.
    if (sizeChanged) {
        width_ = std::clamp(width, kMinWindowWidth, kMaxWindowWidth);
        height_ = std::clamp(height, kMinWindowHeight, kMaxWindowHeight);
        Store(kWindowWidth, width_);
        Store(kWindowHeight, height_);
    }
    Save();
}

}  // namespace ls
