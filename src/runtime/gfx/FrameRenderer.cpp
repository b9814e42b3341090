#include "runtime/gfx/FrameRenderer.h"

#include "runtime/gfx/RenderTarget.h"
#include "runtime/gfx/UiPainter.h"
#include "runtime/gfx/WorldRenderer.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/scene/Scene.h"

namespace ls {

FrameRenderer::FrameRenderer(const GlApi& gl)
    : gl_(gl), target_(std::make_unique<RenderTarget>(gl)), world_(std::make_unique<WorldRenderer>(gl)),
      ui_(std::make_unique<UiPainter>()) {}

// The painter's GL objects go while the context is still current (the platform destroys us
// before the context).
FrameRenderer::~FrameRenderer() = default;

bool FrameRenderer::Init(std::string& why, std::string& warning) {
    if (!world_->Init(why)) return false;
    return ui_->Init(why, warning);
}

void FrameRenderer::Draw(Scene& scene, int width, int height, float deltaTime, const std::string& overlay,
                         const std::vector<float>& frameMs) {
    stats_ = FrameStats{};
    const QualityLevel& quality = QualitySettings::Of(scene).current();
    // A refused multisampled buffer (some drivers) falls back to a plain one, and the refused
    // count is not asked for again every frame.
    const int samples = quality.msaa == refusedSamples_ ? 1 : quality.msaa;
    if (windowDrawing_ && samples <= 1) {
        target_->UseWindow(width, height);
    } else if (!target_->Ensure(width, height, samples)) {
        refusedSamples_ = samples;
        target_->Ensure(width, height, 1);
    }
    stats_.samples = target_->samples();
    world_->Render(scene, *target_, stats_);
    target_->Resolve();
    ui_->Begin(width, height, deltaTime);
    if (interfaceShown_) ui_->DrawInterface(scene);
    if (!overlay.empty()) ui_->DrawOverlay(overlay, frameMs);
    ui_->End();
}

void FrameRenderer::Present() const { target_->Present(); }

bool FrameRenderer::drewToWindow() const { return target_->usesWindow(); }

std::vector<uint8_t> FrameRenderer::ReadPixels() const { return target_->ReadPixels(); }

void FrameRenderer::Finish() const { gl_.Finish(); }

int FrameRenderer::width() const { return target_->width(); }
int FrameRenderer::height() const { return target_->height(); }

}  // namespace ls
