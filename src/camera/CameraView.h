#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Holds its object at one of two heights (the zoom toggle) and inside the x-z bounds; the
// object's x and z are moved by something else.
class CameraView : public Behaviour {
public:
    float PositionXMax = 0.0f;
    float PositionZMax = 0.0f;
    float PositionXMin = 0.0f;
    float PositionZMin = 0.0f;
    bool Zoom = false;

    static constexpr float kHeightNear = 40.0f;
    static constexpr float kHeightFar = 80.0f;

    void Update() override;
    void SetZoom();
};

}  // namespace ls
