/*
 * Filters the scene's lights down to the enabled ones with sound numbers that reach the view,
 * ranks them, and copies the best few out as plain values. Pick refills both member vectors on
 * every call, so the reference it returns shows the latest call's result and changes with the
 * next.
 */
#include "runtime/gfx/PointLightPicker.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/PointLight.h"
#include "runtime/scene/GameObject.h"

namespace ls {
namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

const std::vector<PointLightPicker::Picked>& PointLightPicker::Pick(const std::vector<PointLight*>& lights, const Frustum& view,
                                                                     const Vec3& focus) {
    candidates_.clear();
    for (const PointLight* l : lights) {
        if (!l || !l->isActiveAndEnabled()) continue;
        const Vec3 rgb = glm::max(Vec3(l->color), Vec3(0.0f)) * l->Brightness();
        // Rec. 709 luminance weights: pure green at brightness 1 scores 0.7152 and pure blue
        // 0.0722, so the green light wins.
        const float score = 0.2126f * rgb.x + 0.7152f * rgb.y + 0.0722f * rgb.z;
        // Written so that NaN fails too: one broken light must not spoil the order of the rest.
        if (!(score > 0.0f) || !std::isfinite(score) || !(l->range > 0.0f) || !std::isfinite(l->range)) continue;
        const GameObject& o = l->gameObject();
        const Vec3 at = o.position();
        if (!Finite(at) || !view.Touches(at, l->range)) continue;
        candidates_.push_back(Candidate{score, glm::length(at - focus), Picked{at, l->range, rgb, o.id()}});
    }
    const auto first = [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.focusDistance != b.focusDistance) return a.focusDistance < b.focusDistance;
        return a.light.objectId < b.light.objectId;
    };
    // With 3 candidates keep is 3, with 20 it is 8; the middle iterator thus never passes the end,
    // and only the kept front gets sorted.
    const size_t keep = std::min(candidates_.size(), static_cast<size_t>(kMaxLights));
    std::partial_sort(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(keep), candidates_.end(), first);
    picked_.clear();
    for (size_t i = 0; i < keep; ++i) picked_.push_back(candidates_[i].light);
    return picked_;
}

}  // namespace ls
