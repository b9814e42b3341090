#pragma once
#include <string>
#include <vector>

#include "runtime/engine/Platform.h"

namespace ls {

class SdlPlatform;

// The windowed frame benchmark: passes every call on to the window and keeps what each frame
// cost (real time from one frame's start to the next's, the renderer's draw calls), then prints
// one summary line when the run ends. The first frames warm caches and are left out.
class FrameBench final : public Platform {
public:
    FrameBench(SdlPlatform& window, int figures, int warmupFrames);

    bool BeginFrame(Scene& scene, float& deltaTime) override;
    void Render(Scene& scene) override;
    void Shutdown(Scene& scene) override;
    bool Screenshot(const std::string& path, std::string& why) override;

    // The summary: figures, frames, mean / median / 95th percentile / worst frame ms, draw calls,
    // instances and how many of them were pictures, the triangles drawn (the last frame's).
    std::string Summary() const;

private:
    SdlPlatform& window_;
    int figures_ = 0;
    int warmup_ = 0;
    int frame_ = 0;
    std::vector<double> frameMs_;
    std::vector<double> renderMs_;
    int drawCalls_ = 0, drawCallsMin_ = 0, drawCallsMax_ = 0;
    long long instances_ = 0, impostors_ = 0, triangles_ = 0;
    int shadowMap_ = 0, samples_ = 1;
};

}  // namespace ls
