#pragma once
#include <cstdint>
#include <vector>

#include "runtime/render/Light.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "world/SceneLightType.h"

namespace ls {

// Dresses the level once at its creation after the menu's choices: the time-of-day lighting,
// rain or a dry sky, and fog.
class GameMapOther : public Behaviour {
public:
    Ref<Light> sunLight;
    std::vector<SceneLightType> sceneLightTypes;
    ObjectRef objectRain;
    int32_t currentSceneLightType = 0;
    int32_t currentWeather = 0;
    float fogDensity = 0.0f;  // thousandths of the scene's fog density
    // A campaign level keeps its own weather, time of day and fog whatever the menu last stored.
    bool useStoredSettings = true;

    void Awake() override;
    void LoadSettings();
};

}  // namespace ls
