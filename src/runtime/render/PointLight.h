#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// A light at its object's position that lights what stands within `range` (a muzzle flash, an
// explosion's fireball, a lamp). With `flashTime` above 0 it is a flash: full brightness when
// enabled (or Flash() is called), falling to nothing over `flashTime` seconds of scaled game time,
// then dark until it flashes again; with 0 it shines steadily while enabled.
//
// Renderer: adds color * Brightness() with a smooth fall-off to 0 at `range` to the lit surfaces
// near it; only the brightest few lights near the view are drawn, so a firefight of hundreds costs
// the same as a handful.
class PointLight : public Behaviour {
public:
    Vec4 color{1.0f, 0.8f, 0.5f, 1.0f};
    float intensity = 1.0f;
    float range = 8.0f;
    float flashTime = 0.0f;
    bool flashOnEnable = true;
    // State: seconds since the flash began.
    float time = 0.0f;

    void OnEnable() override;
    void Update() override;

    void Flash();
    // Intensity now: `intensity`, or for a flash its fading share of it (0 once it has faded).
    float Brightness() const;
};

}  // namespace ls
