#include "runtime/render/PointLight.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(PointLight) {
    c.Field("color", &PointLight::color);
    c.Field("intensity", &PointLight::intensity);
    c.Field("range", &PointLight::range);
    c.Field("flashTime", &PointLight::flashTime);
    c.Field("flashOnEnable", &PointLight::flashOnEnable);
    c.Field("time", &PointLight::time);
    c.Method<&PointLight::Flash>("Flash");
}

void PointLight::OnEnable() {
    if (flashOnEnable) Flash();
}

void PointLight::Update() {
    // Past the end there is nothing left to fade; the clock stops so the state stays small.
    if (flashTime > 0.0f && time < flashTime) time += scene().time().deltaTime;
}

void PointLight::Flash() { time = 0.0f; }

float PointLight::Brightness() const {
    if (flashTime <= 0.0f) return intensity;
    const float left = 1.0f - time / flashTime;
    // Quadratic: a flash is bright for an instant and then lingers as a glow.
    return left > 0.0f ? intensity * left * left : 0.0f;
}

}  // namespace ls
