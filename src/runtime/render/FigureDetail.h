#pragma once
#include "runtime/core/MathUtil.h"

namespace ls {

struct QualityLevel;

// Which figures of a frame draw as their coarse variant: those farther from the camera than the
// quality level's figureDetailDistance. Each mesh with a coarse variant then fills two batches,
// so the draw calls stay the same however many figures there are.
class FigureDetail {
public:
    FigureDetail(const QualityLevel& level, const Vec3& cameraPosition);

    // True when a figure standing at `position` draws coarse.
    bool Coarse(const Vec3& position) const;
    // 0 when every figure draws in full.
    float distance() const { return distance_; }

private:
    Vec3 camera_{0.0f};
    float distance_ = 0.0f;
    float distanceSquared_ = 0.0f;
};

}  // namespace ls
