/*
 * Links the sound and window controls to PlayerSettings, which holds the actual values. Start
 * copies those values into the controls without notifications and builds the size dropdown from
 * windowSizes. After that, each Apply method carries its control's value back to PlayerSettings.
 * The dropdown's entries and windowSizes must keep the same order and length, because
 * ApplyWindowSize uses the selected entry as an index into the vector.
 */
#include "menu/MenuPlayerSettings.h"

#include <cmath>

#include "runtime/platform/PlayerSettings.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(MenuPlayerSettings) {
    c.Field("SliderMasterVolume", &MenuPlayerSettings::SliderMasterVolume);
    c.Field("TextMasterVolume", &MenuPlayerSettings::TextMasterVolume);
    c.Field("SliderMusicVolume", &MenuPlayerSettings::SliderMusicVolume);
    c.Field("TextMusicVolume", &MenuPlayerSettings::TextMusicVolume);
    c.Field("SliderEffectsVolume", &MenuPlayerSettings::SliderEffectsVolume);
    c.Field("TextEffectsVolume", &MenuPlayerSettings::TextEffectsVolume);
    c.Field("ToggleFullscreen", &MenuPlayerSettings::ToggleFullscreen);
    c.Field("DropdownWindowSize", &MenuPlayerSettings::DropdownWindowSize);
    c.Field("windowSizes", &MenuPlayerSettings::windowSizes);
    c.Method<&MenuPlayerSettings::ApplyVolumes>("ApplyVolumes");
    c.Method<&MenuPlayerSettings::ApplyFullscreen>("ApplyFullscreen");
    c.Method<&MenuPlayerSettings::ApplyWindowSize>("ApplyWindowSize");
}

namespace {

// Rounds to a whole percent, halves away from zero: 49.5 gives 50. Labels, comparisons and stored
// values share this rounding, so they agree.
int32_t Percent(const Ref<Slider>& s) { return s ? static_cast<int32_t>(std::lround(s->value)) : 0; }

void SetLabel(const Ref<Text>& label, int32_t percent) {
    if (Text* t = label.get()) t->SetText(std::to_string(percent) + "%");
}

}  // namespace

std::string MenuPlayerSettings::SizeLabel(int width, int height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

void MenuPlayerSettings::Start() {
    const PlayerSettings& p = PlayerSettings::Of(scene());
    // Without notifying, because ApplyVolumes looks at all three sliders: a notification now would
    // store the positions of those not loaded yet.
    if (Slider* s = SliderMasterVolume.get()) s->SetValueWithoutNotify(static_cast<float>(p.masterVolume()));
    if (Slider* s = SliderMusicVolume.get()) s->SetValueWithoutNotify(static_cast<float>(p.musicVolume()));
    if (Slider* s = SliderEffectsVolume.get()) s->SetValueWithoutNotify(static_cast<float>(p.effectsVolume()));
    if (Toggle* t = ToggleFullscreen.get()) t->SetIsOnWithoutNotify(p.fullscreen());
    if (Dropdown* d = DropdownWindowSize.get()) {
        // Rebuilt from windowSizes, so entries already in the dropdown cannot shift the indices.
        d->options.clear();
        for (const Vec2& size : windowSizes) d->options.push_back(SizeLabel(static_cast<int>(size.x), static_cast<int>(size.y)));
        // -1 means no listed size matches the current one. If a size is listed twice, the later
        // entry is selected.
        int32_t selected = -1;
        for (size_t i = 0; i < windowSizes.size(); ++i)
            if (static_cast<int32_t>(windowSizes[i].x) == p.windowWidth() && static_cast<int32_t>(windowSizes[i].y) == p.windowHeight())
                selected = static_cast<int32_t>(i);
        if (selected < 0 && p.hasWindowSize()) {
            // A size of the player's own (a dragged border) is offered as it is.
            windowSizes.emplace_back(static_cast<float>(p.windowWidth()), static_cast<float>(p.windowHeight()));
            // Added to both lists, so the index still fits: after three listed sizes, the player's
            // own becomes entry 3.
            d->options.push_back(SizeLabel(p.windowWidth(), p.windowHeight()));
            selected = static_cast<int32_t>(windowSizes.size()) - 1;
        }
        // With no match and no stored size, the dropdown keeps its own selection.
        if (selected >= 0) d->SetValueWithoutNotify(selected);
    }
    ShowVolumes();
}

void MenuPlayerSettings::ShowVolumes() {
    SetLabel(TextMasterVolume, Percent(SliderMasterVolume));
    SetLabel(TextMusicVolume, Percent(SliderMusicVolume));
    SetLabel(TextEffectsVolume, Percent(SliderEffectsVolume));
}

// Compares whole percents, so a drag from 80 to 80.3 still rounds to 80 and stores nothing. A
// missing slider is skipped, since its 0 from Percent would otherwise mute that volume.
void MenuPlayerSettings::ApplyVolumes() {
    PlayerSettings& p = PlayerSettings::Of(scene());
    // Only what moved is stored: a slider's notification must not write the other two keys.
    if (SliderMasterVolume && Percent(SliderMasterVolume) != p.masterVolume()) p.SetMasterVolume(Percent(SliderMasterVolume));
    if (SliderMusicVolume && Percent(SliderMusicVolume) != p.musicVolume()) p.SetMusicVolume(Percent(SliderMusicVolume));
    if (SliderEffectsVolume && Percent(SliderEffectsVolume) != p.effectsVolume())
        p.SetEffectsVolume(Percent(SliderEffectsVolume));
    // Runs even when nothing was stored, so the labels always follow the sliders.
    ShowVolumes();
}

void MenuPlayerSettings::ApplyFullscreen() {
    if (Toggle* t = ToggleFullscreen.get()) PlayerSettings::Of(scene()).SetFullscreen(t->isOn);
}

void MenuPlayerSettings::ApplyWindowSize() {
    const Dropdown* d = DropdownWindowSize.get();
    // Without a valid selection the window is left as it is.
    if (!d || d->value < 0 || static_cast<size_t>(d->value) >= windowSizes.size()) return;
    const Vec2 size = windowSizes[static_cast<size_t>(d->value)];
    PlayerSettings::Of(scene()).SetWindowSize(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y));
}

}  // namespace ls
