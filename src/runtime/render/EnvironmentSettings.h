#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// The level's ambient and fog as level data: when created it writes its values into the scene's
// RenderSettings (game code may change RenderSettings afterwards; this component does not
// reapply). Nothing to draw.
class EnvironmentSettings : public Behaviour {
public:
    Vec4 ambientColor{0.212f, 0.227f, 0.259f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;

    void Awake() override;
};

}  // namespace ls
