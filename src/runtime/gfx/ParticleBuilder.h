#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/gfx/DrawInstance.h"

namespace ls {

class ParticleEffect;

// Turns a particle effect's state into quads. The picture is a pure function of the effect
// (kind, time, parameters, position) and a per-object seed, so nothing is simulated and a
// paused game shows a frozen burst.
class ParticleBuilder {
public:
    struct View {
        Vec3 cameraPosition{0.0f};
        Vec3 cameraRight{1, 0, 0};
        Vec3 cameraUp{0, 1, 0};
        Vec3 focus{0.0f};  // where the camera looks on the ground (rain falls around it)
    };
    // Appends at most `budget` quads (blended ones to `blend`, glowing ones to `glow`) and
    // returns how many it used.
    static int Build(const ParticleEffect& effect, const View& view, uint32_t seed, int budget, std::vector<QuadInstance>& blend,
                     std::vector<QuadInstance>& glow);
};

}  // namespace ls
