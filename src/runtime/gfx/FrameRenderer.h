#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/gfx/FrameStats.h"
#include "runtime/gfx/GlApi.h"

namespace ls {

class RenderTarget;
class Scene;
class UiPainter;
class WorldRenderer;

// One whole picture of the game: the world from the main camera into an off-screen target
// (multisampled as the quality level says), then the interface on top, then the optional F3
// overlay. The window only presents the result, so a screenshot is exactly what was drawn.
// Without MSAA, and where the window has a depth buffer of its own, the picture is drawn straight
// into the window instead (SetWindowDrawing): a software rasteriser spares a full-screen copy.
class FrameRenderer {
public:
    explicit FrameRenderer(const GlApi& gl);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Needs the GL context current. False with the reason; `warning` gets what only degrades
    // the look (no DejaVu font).
    bool Init(std::string& why, std::string& warning);
    // Draws the scene at `width` x `height` pixels. `overlay` empty: no F3 box; `frameMs`, the
    // last frames' times oldest first, draws under its text as a graph.
    void Draw(Scene& scene, int width, int height, float deltaTime, const std::string& overlay,
              const std::vector<float>& frameMs = {});
    // Copies the last picture to the window's framebuffer (nothing to do when drawn there).
    void Present() const;
    // Lets pictures without MSAA go straight into the window's buffers, which must have a depth
    // buffer. Off by default: a picture read back after the window's buffers were swapped (a
    // screenshot at the end of a run) needs the off-screen target.
    void SetWindowDrawing(bool allowed) { windowDrawing_ = allowed; }
    // True when the last picture went straight into the window.
    bool drewToWindow() const;
    // The last picture as RGBA rows, top row first (drawn into the window: only until the swap).
    std::vector<uint8_t> ReadPixels() const;
    // Waits until the GPU has drawn everything asked of it (benchmarks time whole frames).
    void Finish() const;
    int width() const;
    int height() const;

    const FrameStats& stats() const { return stats_; }
    // Leaves the interface out (the look test compares the picture with and without it).
    void SetInterfaceShown(bool shown) { interfaceShown_ = shown; }

private:
    const GlApi& gl_;
    std::unique_ptr<RenderTarget> target_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UiPainter> ui_;
    FrameStats stats_;
    bool interfaceShown_ = true;
    bool windowDrawing_ = false;
    int refusedSamples_ = 0;  // a sample count the driver would not give us
};

}  // namespace ls
