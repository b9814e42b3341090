#pragma once
#include <cstdint>
#include <vector>

#include "runtime/gfx/GlApi.h"

namespace ls {

// Where a frame is drawn: a multisampled colour + depth buffer for the world (when MSAA is on),
// resolved into a plain RGBA8 colour + depth buffer on which the interface is drawn, read back
// for screenshots and copied to the window. Drawing off-screen keeps screenshots exact even for
// a hidden window under Xvfb. Without MSAA the frame may instead go straight into the window's
// own buffers: a software rasteriser then spares the copy of every pixel (a full-screen draw of
// its own, since the window's rows run the other way up).
class RenderTarget {
public:
    explicit RenderTarget(const GlApi& gl) : gl_(gl) {}
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Rebuilds the buffers when the size or the sample count changed; the sample count is
    // clamped to what the driver allows. False when the driver refuses the framebuffer.
    bool Ensure(int width, int height, int samples);
    // Draws into the window's own colour and depth buffers from now on (until the next Ensure)
    // and lets the off-screen ones go. Read back before the window's buffers are swapped.
    void UseWindow(int width, int height);
    bool usesWindow() const { return window_; }
    // The framebuffer the world is drawn to.
    void BindWorld() const;
    // Resolves the world into the final buffer and binds that one for the interface.
    void Resolve() const;
    void BindFinal() const;
    // Copies the final buffer to the window's framebuffer.
    void Present() const;
    // The final buffer as RGBA rows, top row first.
    std::vector<uint8_t> ReadPixels() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    void Release();
    const GlApi& gl_;
    int width_ = 0, height_ = 0, samples_ = 0, requestedSamples_ = -1;
    bool window_ = false;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint finalFbo_ = 0, finalColor_ = 0, finalDepth_ = 0;
};

}  // namespace ls
