#include "runtime/render/QualitySettings.h"

#include <algorithm>
#include <memory>

#include "runtime/scene/Scene.h"

namespace ls {

QualitySettings::QualitySettings()
    : levels_{{"Low", 1024, 1, 1000, false}, {"Medium", 2048, 2, 4000, true}, {"High", 4096, 4, 10000, true}} {}

QualitySettings& QualitySettings::Of(Scene& scene) {
    if (QualitySettings* q = scene.system<QualitySettings>()) return *q;
    return *scene.AddSystem(std::make_unique<QualitySettings>());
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
