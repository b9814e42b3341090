#include "runtime/render/QualitySettings.h"

#include <algorithm>
#include <memory>

#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

QualitySettings::QualitySettings()
    // From the default zoom every figure is farther than Low's distances: a crowd on Low is all
    // pictures, which at a dozen pixels tall look the same as the figures. Medium turns its
    // coarse figures into pictures where they stand, at the far edge of the default view.
    : levels_{{"Low", 1024, 1, 1000, false, 30.0f, 40.0f},
              {"Medium", 2048, 2, 4000, true, 90.0f, 90.0f},
              {"High", 4096, 4, 10000, true, 0.0f, 0.0f}} {}

QualitySettings& QualitySettings::Of(Scene& scene) {
    if (QualitySettings* q = scene.system<QualitySettings>()) return *q;
    QualitySettings& added = *scene.AddSystem(std::make_unique<QualitySettings>());
    // The level the player chose in an earlier session holds from the first frame, not only once
    // the menu's dropdown is touched again.
    if (const SettingsStore* store = scene.store(); store && store->HasKey("GameQuality")) added.SetLevel(store->GetInt("GameQuality"));
    return added;
}

void QualitySettings::SetLevel(int index) {
    const int clamped = std::clamp(index, 0, static_cast<int>(levels_.size()) - 1);
    if (clamped == level_) return;
    level_ = clamped;
    ++version_;
}

std::vector<std::string> QualitySettings::names() const {
    std::vector<std::string> out;
    for (const QualityLevel& l : levels_) out.push_back(l.name);
    return out;
}

}  // namespace ls
