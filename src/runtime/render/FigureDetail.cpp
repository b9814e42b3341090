#include "runtime/render/FigureDetail.h"

#include <algorithm>

#include "runtime/render/QualitySettings.h"

namespace ls {

FigureDetail::FigureDetail(const QualityLevel& level, const Vec3& cameraPosition)
    : camera_(cameraPosition), distance_(std::max(level.figureDetailDistance, 0.0f)), distanceSquared_(distance_ * distance_) {}

bool FigureDetail::Coarse(const Vec3& position) const {
    if (distance_ <= 0.0f) return false;
    const Vec3 d = position - camera_;
    return glm::dot(d, d) > distanceSquared_;
}

}  // namespace ls
