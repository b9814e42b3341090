/*
 * Registers the light's fields for level data, derives the sun's direction from its object, and
 * finds the scene's sun.
 */
#include "runtime/render/Light.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(Light) {
    c.Field("color", &Light::color);
    c.Field("intensity", &Light::intensity);
    c.Field("shadowStrength", &Light::shadowStrength);
    c.Field("shadows", &Light::shadows);
}

Vec3 Light::direction() const { return glm::normalize(gameObject().forward()); }

void Light::SetShadowStrength(float s) { shadowStrength = math::Clamp01(s); }

// Disabled lights are passed over, so the result can change between calls; callers must handle
// null.
Light* Light::Main(Scene& scene) {
    for (Light* l : scene.FindAll<Light>())
        if (l->enabled()) return l;
    return nullptr;
}

}  // namespace ls
