#pragma once
#include <cstdint>

namespace ls {

// What the last frame cost the GPU side, for the F3 overlay and the benchmarks.
struct FrameStats {
    int drawCalls = 0;
    int64_t instances = 0;
    int64_t triangles = 0;
    int64_t coarse = 0;  // visible mesh instances drawn as their coarse variant
    int64_t impostors = 0;  // visible figures drawn as a picture
    int64_t culled = 0;  // mesh instances outside both the view and the shadow volume
    int quads = 0;  // sprites, decals, lines and particles
    int pointLights = 0;  // drawn this frame (the brightest few near the view)
    int shadowMapSize = 0;
    int samples = 1;
};

}  // namespace ls
