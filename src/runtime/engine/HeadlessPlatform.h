#pragma once
#include "runtime/engine/Platform.h"

namespace ls {

// No window: a fixed frame time, input only from the script, a 1920 x 1080 screen.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(float frameTime) : frameTime_(frameTime) {}
    bool BeginFrame(Scene& scene, float& deltaTime) override;
    void Render(Scene&) override {}

private:
    float frameTime_;
};

}  // namespace ls
