#include "runtime/render/FigureDetail.h"

#include <algorithm>

#include "runtime/render/QualitySettings.h"

namespace ls {

FigureDetail::FigureDetail(const QualityLevel& level, const Vec3& cameraPosition)
    : camera_(cameraPosition), distance_(std::max(level.figureDetailDistance, 0.0f)), distanceSquared_(distance_ * distance_),
      impostor_(std::max(level.figureImpostorDistance, 0.0f)) {}

bool FigureDetail::Coarse(const Vec3& position) const {
    if (distance_ <= 0.0f) return false;
    const Vec3 d = position - camera_;
    return glm::dot(d, d) > distanceSquared_;
}

bool FigureDetail::Impostor(const Vec3& position, uint64_t id) const {
    if (impostor_ <= 0.0f) return false;
    // A fixed spread per figure (Knuth's multiplicative hash): the same figure always changes at
    // the same distance, so it does not flicker as it walks along the band.
    const auto spread = static_cast<float>((static_cast<uint32_t>(id) * 2654435761u) >> 8) / static_cast<float>(1u << 24);
    const float at = impostor_ * (1.0f + 0.2f * spread);
    const Vec3 d = position - camera_;
    return glm::dot(d, d) > at * at;
}

}  // namespace ls
