#pragma once
#include <cstdint>

#include "runtime/core/MathUtil.h"

namespace ls {

struct QualityLevel;

// Which figures of a frame draw as their coarse variant: those farther from the camera than the
// quality level's figureDetailDistance; and which, farther still, as a picture (impostor). Each mesh with a coarse variant then fills two batches,
// so the draw calls stay the same however many figures there are.
class FigureDetail {
public:
    FigureDetail(const QualityLevel& level, const Vec3& cameraPosition);

    // True when a figure standing at `position` draws coarse.
    bool Coarse(const Vec3& position) const;
    // True when the figure numbered `id` standing at `position` draws as its picture. Each
    // figure changes at its own distance within a band a fifth as deep, so zooming turns a
    // crowd over a few at a time, never as one line sweeping through it.
    bool Impostor(const Vec3& position, uint64_t id) const;
    float impostorDistance() const { return impostor_; }
    // 0 when every figure draws in full.
    float distance() const { return distance_; }

private:
    Vec3 camera_{0.0f};
    float distance_ = 0.0f;
    float distanceSquared_ = 0.0f;
    float impostor_ = 0.0f;
};

}  // namespace ls
