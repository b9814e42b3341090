#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/gfx/Frustum.h"

namespace ls {

class PointLight;

// Chooses the point lights the world shader draws this frame. The shader has room for a fixed
// few, so a firefight of hundreds of muzzle flashes costs the same per pixel as a handful: the
// brightest lights whose reach touches the view win; among equals the one nearer the middle of
// the view, then the older object. The same scene always gives the same lights in the same order,
// so a still picture does not flicker.
class PointLightPicker {
public:
    static constexpr int kMaxLights = 8;

    struct Picked {
        Vec3 position{0.0f};
        float range = 1.0f;
        Vec3 color{0.0f};  // rgb times the brightness now
        uint64_t objectId = 0;
    };

    // `focus`: where the view looks (the ground point at the middle of the screen).
    const std::vector<Picked>& Pick(const std::vector<PointLight*>& lights, const Frustum& view, const Vec3& focus);
    const std::vector<Picked>& picked() const { return picked_; }

private:
    struct Candidate {
        float score = 0.0f;
        float focusDistance = 0.0f;
        Picked light;
    };
    std::vector<Candidate> candidates_;  // kept between frames: no allocation once warm
    std::vector<Picked> picked_;
};

}  // namespace ls
