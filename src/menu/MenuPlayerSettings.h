#pragma once
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace ls {

// The settings panel's sound and window controls: master, music and effects volume (sliders in
// percent), fullscreen and the window size. Unlike the generator controls they start from what
// the player chose before, and each change takes effect at once and is stored for the next start.
class MenuPlayerSettings : public Behaviour {
public:
    Ref<Slider> SliderMasterVolume;
    Ref<Text> TextMasterVolume;
    Ref<Slider> SliderMusicVolume;
    Ref<Text> TextMusicVolume;
    Ref<Slider> SliderEffectsVolume;
    Ref<Text> TextEffectsVolume;
    Ref<Toggle> ToggleFullscreen;
    Ref<Dropdown> DropdownWindowSize;
    // The sizes the dropdown offers, in its order (a stored size not among them is added).
    std::vector<Vec2> windowSizes;

    void Start() override;

    void ApplyVolumes();
    void ApplyFullscreen();
    void ApplyWindowSize();

    // "1280 × 720".
    static std::string SizeLabel(int width, int height);

private:
    void ShowVolumes();
};

}  // namespace ls
