#include "world/GameMapOther.h"

#include <string>

#include "runtime/render/RenderSettings.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

namespace {

// The haze of a time of day: the sky's light in the shade plus a quarter of the sun's, taken
// part of the way to grey so that a red evening sun gives a dusky mist, not a pink one. A fixed
// grey would glow like a day's mist over a night city, and the far distance, which is all fog,
// would turn pale at night.
Vec4 FogColour(const SceneLightType& preset) {
    const Vec3 c = glm::clamp(Vec3(preset.ambientColor) + 0.25f * Vec3(preset.lightColor), Vec3(0.0f), Vec3(1.0f));
    const float grey = glm::dot(c, Vec3(0.2126f, 0.7152f, 0.0722f));
    return {glm::mix(c, Vec3(grey), 0.4f), 1.0f};
}

}  // namespace

void GameMapOther::Awake() { LoadSettings(); }

void GameMapOther::LoadSettings() {
    if (const SettingsStore* store = useStoredSettings ? scene().store() : nullptr) {
        if (store->HasKey("gen_OtherWeather")) currentWeather = store->GetInt("gen_OtherWeather");
        if (store->HasKey("gen_OtherTime")) currentSceneLightType = store->GetInt("gen_OtherTime");
        if (store->HasKey("gen_OtherFog")) fogDensity = static_cast<float>(store->GetInt("gen_OtherFog"));
    }

    RenderSettings& render = RenderSettings::Of(scene());
    if (currentSceneLightType >= 0 && currentSceneLightType < static_cast<int32_t>(sceneLightTypes.size())) {
        const SceneLightType& preset = sceneLightTypes[static_cast<size_t>(currentSceneLightType)];
        if (Light* sun = sunLight.get()) {
            sun->color = preset.lightColor;
            sun->gameObject().SetRotation(math::Euler(preset.lightRotation));
            sun->SetShadowStrength(preset.lightShadows);
        } else {
            scene().log().Error("GameMapOther: sunLight is not set; the time of day lights nothing");
        }
        render.ambientColor = preset.ambientColor;
        render.fogColor = FogColour(preset);
    } else {
        scene().log().Error("GameMapOther: currentSceneLightType " + std::to_string(currentSceneLightType) +
                            " is not one of the " + std::to_string(sceneLightTypes.size()) + " sceneLightTypes");
    }

    if (GameObject* rain = objectRain.get()) rain->SetActive(currentWeather != 0);

    if (fogDensity < 1.0f) {
        render.fog = false;
    } else {
        render.fog = true;
        render.SetFogDensity(fogDensity * 0.001f);
    }
}

LS_CLASS(GameMapOther) {
    c.Field("sunLight", &GameMapOther::sunLight);
    c.Field("sceneLightTypes", &GameMapOther::sceneLightTypes);
    c.Field("objectRain", &GameMapOther::objectRain);
    c.Field("currentSceneLightType", &GameMapOther::currentSceneLightType);
    c.Field("currentWeather", &GameMapOther::currentWeather);
    c.Field("fogDensity", &GameMapOther::fogDensity);
    c.Field("useStoredSettings", &GameMapOther::useStoredSettings);
    c.Method<&GameMapOther::LoadSettings>("LoadSettings");
}

}  // namespace ls
