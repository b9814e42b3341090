#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

class Scene;

// The sun: a directional light shining along its object's forward (+z); the object's rotation
// is the sun's direction (the day/night setup turns it).
//
// Renderer: light with color * intensity from direction(); with shadows on (and the quality
// level allowing them) cast a shadow map whose darkness is shadowStrength (0 none, 1 black).
class Light : public Behaviour {
public:
    Vec4 color{1.0f, 0.957f, 0.839f, 1.0f};
    float intensity = 1.0f;
    float shadowStrength = 1.0f;
    bool shadows = true;

    // Where the light travels, in world space (unit length).
    Vec3 direction() const;
    void SetShadowStrength(float s);  // clamped to 0..1
    // The first active, enabled light (the sun), or null.
    static Light* Main(Scene& scene);
};

}  // namespace ls
