/*
 * Wraps the window's frame calls with timing and reduces the samples to one printed line. Each
 * frame goes through BeginFrame and then Render, which share a frame counter that decides when the
 * warm-up is over. Whole-frame times come from the window one call late, and render times are
 * measured here around drawing. Shutdown prints the summary before closing the window.
 */
#include "runtime/platform/sdl/FrameBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

#include "runtime/gfx/FrameRenderer.h"
#include "runtime/platform/sdl/SdlPlatform.h"

namespace ls {
namespace {

// Takes the nearest sample by rank without interpolating; adding 0.5 before the cast rounds the
// index. For 100 values, p = 0.95 gives 94.05 + 0.5, so index 94, and p = 1 gives the largest. The
// vector is a copy, so sorting leaves the recorded order alone.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

}  // namespace

FrameBench::FrameBench(SdlPlatform& window, int figures, int warmupFrames)
    : window_(window), figures_(figures), warmup_(warmupFrames) {}

bool FrameBench::BeginFrame(Scene& scene, float& deltaTime) {
    const bool go = window_.BeginFrame(scene, deltaTime);
    // The window measured the whole previous frame: the game's step, drawing and the swap.
    if (frame_ > warmup_) frameMs_.push_back(window_.lastFrameSeconds() * 1000.0);
    // Counted after the test above but before Render's, so both skip the same frames. With a
    // warm-up of 2, the fourth BeginFrame records the third frame's time, and the third Render is
    // the first one recorded.
    ++frame_;
    return go;
}

void FrameBench::Render(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    window_.Render(scene);
    // The GPU's share counts too: a software rasteriser would otherwise hide its work in the
    // next frame's swap.
    window_.renderer().Finish();
    if (frame_ > warmup_) {
        renderMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        const FrameStats& s = window_.renderer().stats();
        // The first recorded frame sets the minimum, because the field starts at 0 and std::min
        // would never leave it. This relies on the push above having made the size 1.
        drawCallsMin_ = renderMs_.size() == 1 ? s.drawCalls : std::min(drawCallsMin_, s.drawCalls);
        drawCallsMax_ = std::max(drawCallsMax_, s.drawCalls);
        drawCalls_ = s.drawCalls;
        instances_ = static_cast<long long>(s.instances);
        impostors_ = static_cast<long long>(s.impostors);
        triangles_ = static_cast<long long>(s.triangles);
        shadowMap_ = s.shadowMapSize;
        samples_ = s.samples;
    }
}

void FrameBench::Shutdown(Scene& scene) {
    std::printf("%s\n", Summary().c_str());
    std::fflush(stdout);
    window_.Shutdown(scene);
}

bool FrameBench::Screenshot(const std::string& path, std::string& why) { return window_.Screenshot(path, why); }

std::string FrameBench::Summary() const {
    // A run that ends within the warm-up has no samples, and the means come out as 0 instead of
    // dividing by zero.
    const double mean = frameMs_.empty() ? 0.0 : std::accumulate(frameMs_.begin(), frameMs_.end(), 0.0) / static_cast<double>(frameMs_.size());
    const double renderMean =
        renderMs_.empty() ? 0.0 : std::accumulate(renderMs_.begin(), renderMs_.end(), 0.0) / static_cast<double>(renderMs_.size());
    char line[512];
    std::snprintf(line, sizeof line,
                  "bench: figures %d  frames %zu  frame ms mean %.2f median %.2f p95 %.2f worst %.2f  render ms mean %.2f  "
                  "draw calls %d (%d..%d)  instances %lld  impostors %lld  shadow map %d  MSAA %dx  triangles %lld",
                  figures_, frameMs_.size(), mean, Percentile(frameMs_, 0.5), Percentile(frameMs_, 0.95), Percentile(frameMs_, 1.0),
                  renderMean, drawCalls_, drawCallsMin_, drawCallsMax_, instances_, impostors_, shadowMap_, samples_, triangles_);
    return line;
}

}  // namespace ls
