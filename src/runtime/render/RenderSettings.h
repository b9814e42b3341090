#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class Scene;

// The level's ambient light and fog. Back to the defaults whenever a level is unloaded, so a
// level that says nothing gets neither the previous level's night nor its fog.
//
// Renderer: add ambientColor * ambientIntensity to every lit surface; with fog on, blend towards
// fogColor by 1 - exp(-fogDensity * distance from the camera).
class RenderSettings : public SceneSystem {
public:
    Vec4 ambientColor{0.212f, 0.227f, 0.259f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;

    // The scene's settings, added on first use.
    static RenderSettings& Of(Scene& scene);

    void LevelUnloaded(Scene&) override { *this = RenderSettings(); }
    void SetFogDensity(float d) { fogDensity = d < 0.0f ? 0.0f : d; }
};

}  // namespace ls
