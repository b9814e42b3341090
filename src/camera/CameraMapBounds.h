#pragma once
#include "runtime/render/Camera.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class GameMapGenerator;

// Fits the pan bounds of the camera behaviours on its object (CameraHandler, CameraView,
// ViewDrag) to the city that the level's generator built, so that a big map can be seen to its
// edges and a small one cannot be left. The bounds are for the object, while the player cares
// where the view's centre lands on the ground: a tilted camera looks ahead of its rig, and that
// look-ahead is taken off the map's extent. The look-ahead changes with the rig's height (the
// zoom toggle) and heading (a turn), so the bounds are fitted again whenever it does.
class CameraMapBounds : public Behaviour {
public:
    Ref<Camera> cam;
    // How far past the map's outer edge the centre of the view may go (negative: stays inside).
    float Margin = 0.0f;

    void Start() override;
    // Fits in the first frame instead when the generator had not built its city yet at Start:
    // the behaviours of a level start in no fixed order, and before its own start the
    // generator still holds the level data's size rather than the one the menu stored.
    void Update() override;

    // The bounds for a rig whose view centre sits `lookAhead` (x, z) away from it, over a map
    // whose ground runs from `lo` to `hi` (x, z). Never inverted: a map narrower than twice the
    // negative margin pins the view to its middle.
    static void Fit(const Vec2& lo, const Vec2& hi, const Vec2& lookAhead, float margin, Vec2& minOut, Vec2& maxOut);

    // Fits again if the look-ahead moved since the last fit. Cheap: one ray.
    void Refresh();
    // Refresh, then hold the object's x and z inside the bounds.
    void KeepInside();
    // Where the middle of the screen meets the ground (y = 0); false when it looks above the
    // horizon or there is no camera.
    bool ViewCentre(Vec3& out) const;

    bool fitted() const { return fitted_; }
    // The map's ground, x and z, once fitted.
    const Vec2& mapMin() const { return lo_; }
    const Vec2& mapMax() const { return hi_; }

private:
    void FitToMap(const GameMapGenerator& gen);
    Vec2 LookAhead() const;
    void Apply(const Vec2& lookAhead);
    bool pending_ = false;
    bool fitted_ = false;
    Vec2 lo_{0.0f}, hi_{0.0f};
    Vec2 min_{0.0f}, max_{0.0f};
    Vec2 fittedAhead_{0.0f};
};

}  // namespace ls
