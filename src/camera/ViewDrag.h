#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class UnitController;

// Drags its object so that the ground point grabbed by the pointer stays under it, holds the
// object at CameraPositionY and inside the x-z bounds. Every frame of a drag is worked out from
// where the drag began, so rounding never piles up.
class ViewDrag : public Behaviour {
public:
    Vec3 hit_position{0.0f};
    Vec3 current_position{0.0f};
    Vec3 camera_position{0.0f};
    float z = 0.0f;
    float CameraPositionY = 200.0f;
    float PositionXMax = 0.0f;
    float PositionZMax = 0.0f;
    float PositionXMin = 0.0f;
    float PositionZMin = 0.0f;
    Ref<UnitController> _UnitController;

    void Awake() override;
    void Update() override;
    void LeftMouseDrag();
};

}  // namespace ls
