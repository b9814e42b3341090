/*
 * Turns the generated map's extent into position limits for the camera rig and copies them to the
 * behaviours on the same object that move it. Start fits at once or leaves the work to the first
 * Update; later updates fit again when the look-ahead has changed. Until a fit has succeeded,
 * Refresh and KeepInside do nothing.
 */
#include "camera/CameraMapBounds.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraHandler.h"
#include "camera/CameraView.h"
#include "camera/ViewDrag.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "world/GameMapGenerator.h"

namespace ls {

LS_CLASS(CameraMapBounds) {
    c.Field("cam", &CameraMapBounds::cam);
    c.Field("Margin", &CameraMapBounds::Margin);
}

// With ground from -40 to 40, no margin and a look-ahead of 12, the rig may go from -52 to 28,
// which puts the view's centre on -40 to 40.
void CameraMapBounds::Fit(const Vec2& lo, const Vec2& hi, const Vec2& lookAhead, float margin, Vec2& minOut,
                          Vec2& maxOut) {
    for (int i = 0; i < 2; ++i) {
        float a = lo[i] - margin - lookAhead[i];
        float b = hi[i] + margin - lookAhead[i];
        // Ground from 0 to 10 with margin -8 and no look-ahead gives 8 and 2, so both become 5.
        if (a > b) a = b = 0.5f * (a + b);
        minOut[i] = a;
        maxOut[i] = b;
    }
}

void CameraMapBounds::Start() {
    const GameMapGenerator* gen = scene().FindFirst<GameMapGenerator>(true);
    // Waits only for an enabled generator; otherwise the size it holds now is used.
    if (gen && gen->map.chunkIsPlaced.empty() && gen->isActiveAndEnabled()) {
        pending_ = true;
        return;
    }
    if (!gen || gen->map.width <= 0 || gen->map.height <= 0) {
        scene().log().Warning("CameraMapBounds: no generated map in this level; the camera keeps its bounds");
        return;
    }
    FitToMap(*gen);
}

void CameraMapBounds::Update() {
    if (!pending_) {
        Refresh();
        return;
    }
    // Cleared before the checks, so a level without a map warns once instead of in each frame.
    pending_ = false;
    const GameMapGenerator* gen = scene().FindFirst<GameMapGenerator>(true);
    if (!gen || gen->map.width <= 0 || gen->map.height <= 0) {
        scene().log().Warning("CameraMapBounds: no generated map in this level; the camera keeps its bounds");
        return;
    }
    FitToMap(*gen);
}

bool CameraMapBounds::ViewCentre(Vec3& out) const {
    const Camera* c = cam.get();
    if (!c) return false;
    const Ray ray = c->ScreenPointToRay(Vec2(0.5f * scene().screenWidth(), 0.5f * scene().screenHeight()));
    if (!(ray.direction.y < -1e-4f) || !(ray.origin.y > 0.0f)) return false;
    // Solves for y = 0: from height 20 with direction y -0.5, the ground is 40 along the ray.
    out = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    return std::isfinite(out.x) && std::isfinite(out.z);
}

Vec2 CameraMapBounds::LookAhead() const {
    Vec3 ground;
    if (!ViewCentre(ground)) return Vec2(0.0f);
    const Vec3 self = gameObject().position();
    return Vec2(ground.x - self.x, ground.z - self.z);
}

void CameraMapBounds::FitToMap(const GameMapGenerator& gen) {
    // Cell centres lie half a chunk inside the map's outer edge.
    const float half = 0.5f * gen.chunkSize;
    const Vec3 first = gen.CellCentre(0, 0);
    const Vec3 last = gen.CellCentre(gen.map.width - 1, gen.map.height - 1);
    lo_ = Vec2(first.x - half, first.z - half);
    hi_ = Vec2(last.x + half, last.z + half);
    fitted_ = true;
    Apply(LookAhead());
}

void CameraMapBounds::Refresh() {
    if (!fitted_) return;
    const Vec2 ahead = LookAhead();
    // Tiny differences are ignored, so a plain pan rarely causes a new fit.
    if (glm::length(ahead - fittedAhead_) > 1e-3f) Apply(ahead);
}

void CameraMapBounds::KeepInside() {
    if (!fitted_) return;
    // Must come before the clamp, so the limits suit the rig's present height and heading.
    Refresh();
    Vec3 p = gameObject().position();
    p.x = std::max(std::min(p.x, max_.x), min_.x);
    // The limits are flat vectors: their y holds world z.
    p.z = std::max(std::min(p.z, max_.y), min_.y);
    gameObject().SetPosition(p);
}

void CameraMapBounds::Apply(const Vec2& lookAhead) {
    fittedAhead_ = lookAhead;
    Fit(lo_, hi_, lookAhead, Margin, min_, max_);
    const Vec2 mn = min_, mx = max_;
    if (auto* h = GetComponent<CameraHandler>()) h->BoundsX = {mn.x, mx.x}, h->BoundsZ = {mn.y, mx.y};
    if (auto* v = GetComponent<CameraView>()) {
        v->PositionXMin = mn.x, v->PositionXMax = mx.x, v->PositionZMin = mn.y, v->PositionZMax = mx.y;
    }
    if (auto* d = GetComponent<ViewDrag>()) {
        d->PositionXMin = mn.x, d->PositionXMax = mx.x, d->PositionZMin = mn.y, d->PositionZMax = mx.y;
    }
}

}  // namespace ls
