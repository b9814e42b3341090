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
// look-ahead is taken off the map's extent.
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

private:
    void FitToMap(const GameMapGenerator& gen);
    bool pending_ = false;
};

}  // namespace ls
