#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/scene/SceneSystem.h"

namespace ls {

class Scene;

// What one graphics quality level allows.
struct QualityLevel {
    std::string name;
    int32_t shadowMapSize = 2048;  // texels per side
    int32_t msaa = 4;              // samples; 1 = off
    int32_t particleBudget = 4000;
    bool shadows = true;
    // Figures farther from the camera than this draw as their coarse variant; 0 = never.
    float figureDetailDistance = 0.0f;
    // Figures farther than this (give or take a fifth, each its own) draw as a flat picture of
    // themselves; 0 = never.
    float figureImpostorDistance = 0.0f;
};

// The graphics quality levels "Low", "Medium", "High" (indices 0..2; the stored "GameQuality"
// is such an index). SetLevel takes effect at once: the renderer reads current() every frame
// and rebuilds what depends on it when version() changes.
class QualitySettings : public SceneSystem {
public:
    QualitySettings();
    // The scene's settings, added on first use.
    static QualitySettings& Of(Scene& scene);

    int level() const { return level_; }
    // Clamped into the list of levels.
    void SetLevel(int index);
    const QualityLevel& current() const { return levels_[static_cast<size_t>(level_)]; }
    const std::vector<QualityLevel>& levels() const { return levels_; }
    std::vector<std::string> names() const;
    // Grows with every change of level.
    uint32_t version() const { return version_; }

private:
    std::vector<QualityLevel> levels_;
    int level_ = 2;
    uint32_t version_ = 0;
};

}  // namespace ls
