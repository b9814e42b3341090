/*
 * Holds a frame's size and buffers in one of two modes, off-screen or straight into the window,
 * and hides the difference behind the same calls. Ensure or UseWindow picks the mode and must come
 * first; a frame then goes through BindWorld, Resolve and Present, with ReadPixels possible once
 * resolved. Whether msaaFbo_ is nonzero tells the bind and resolve steps if multisampling is in
 * use.
 */
#include "runtime/gfx/RenderTarget.h"

#include <algorithm>

namespace ls {

RenderTarget::~RenderTarget() { Release(); }

// Zeroing the names makes a second call harmless and lets the other methods test them. The
// destructor comes here too, so the GL context must still be current when the object dies.
void RenderTarget::Release() {
    if (msaaFbo_) gl_.DeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) gl_.DeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) gl_.DeleteRenderbuffers(1, &msaaDepth_);
    if (finalFbo_) gl_.DeleteFramebuffers(1, &finalFbo_);
    if (finalColor_) gl_.DeleteRenderbuffers(1, &finalColor_);
    if (finalDepth_) gl_.DeleteRenderbuffers(1, &finalDepth_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = finalFbo_ = finalColor_ = finalDepth_ = 0;
}

bool RenderTarget::Ensure(int width, int height, int samples) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Compares the count asked for, not the clamped one: asking for 16 where the driver allows 8
    // would otherwise rebuild the buffers on every call.
    if (!window_ && width == width_ && height == height_ && samples == requestedSamples_) return true;
    Release();
    window_ = false;
    GLint maxSamples = 1;
    gl_.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    width_ = width;
    height_ = height;
    requestedSamples_ = samples;
    // With a driver limit of 4, a request for 8 gives 4 and a request for 0 gives 1, which means
    // no multisampled buffers.
    samples_ = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));

    // Colour and depth take the same sample count, as a complete framebuffer needs. The new
    // framebuffer stays bound, so Ensure unbinds it afterwards.
    auto makeBuffers = [&](GLuint& fbo, GLuint& color, GLuint& depth, int n) {
        gl_.GenFramebuffers(1, &fbo);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl_.GenRenderbuffers(1, &color);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, color);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width, height);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        gl_.GenRenderbuffers(1, &depth);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        return gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    // Zero samples means plain storage. This buffer is made even with MSAA on, since ReadPixels
    // cannot read a multisampled one directly.
    bool ok = makeBuffers(finalFbo_, finalColor_, finalDepth_, 0);
    if (ok && samples_ > 1) ok = makeBuffers(msaaFbo_, msaaColor_, msaaDepth_, samples_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void RenderTarget::UseWindow(int width, int height) {
    // Off-screen buffers are freed only on the switch; later calls just follow the window's size.
    if (!window_) Release();
    window_ = true;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    samples_ = 1;
    requestedSamples_ = -1;
}

void RenderTarget::BindWorld() const {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, window_ ? 0 : (msaaFbo_ ? msaaFbo_ : finalFbo_));
    gl_.Viewport(0, 0, width_, height_);
}

void RenderTarget::Resolve() const {
    if (msaaFbo_) {
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, finalFbo_);
        // A multisample resolve needs equal source and target rectangles. Only colour is copied,
        // so the world's depth does not reach the final buffer.
        gl_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    BindFinal();
}

void RenderTarget::BindFinal() const {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, window_ ? 0 : finalFbo_);
    gl_.Viewport(0, 0, width_, height_);
}

void RenderTarget::Present() const {
    if (window_) return;  // already there
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, finalFbo_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> RenderTarget::ReadPixels() const {
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(height_));
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, window_ ? 0 : finalFbo_);
    // The frame just drawn is in the back buffer until the swap.
    if (window_) gl_.ReadBuffer(GL_BACK);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom-up; images run top-down.
    std::vector<uint8_t> flipped(pixels.size());
    // With a height of 3, image row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height_ - 1 - y)), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // a screenshot is opaque
    return flipped;
}

}  // namespace ls
