/*
 * Copies a scene object's ambient light and fog values into the scene's shared RenderSettings when
 * Awake runs; later changes to these fields do not reach it by themselves.
 */
#include "runtime/render/EnvironmentSettings.h"

#include "runtime/render/RenderSettings.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(EnvironmentSettings) {
    c.Field("ambientColor", &EnvironmentSettings::ambientColor);
    c.Field("ambientIntensity", &EnvironmentSettings::ambientIntensity);
    c.Field("fog", &EnvironmentSettings::fog);
    c.Field("fogColor", &EnvironmentSettings::fogColor);
    c.Field("fogDensity", &EnvironmentSettings::fogDensity);
}

void EnvironmentSettings::Awake() {
    RenderSettings& r = RenderSettings::Of(scene());
    // These assignments overwrite what was set before, so the last one to awake wins.
    r.ambientColor = ambientColor;
    r.ambientIntensity = ambientIntensity;
    r.fog = fog;
    r.fogColor = fogColor;
    r.SetFogDensity(fogDensity);
}

}  // namespace ls
