#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

// Pans its object (the camera rig) with the arrow keys or WASD and when the mouse rests at an
// edge of the screen, and turns it about the middle of the view with Q and E, so a street that
// a tall block hides can be seen from another side. Pans go over the ground along the rig's
// heading, at a speed in views per second so they feel the same zoomed in or out, and stay
// inside the map through the CameraMapBounds on the same object. Works in real time: the view
// moves while the match is paused or sped up alike.
class CameraSteering : public Behaviour {
public:
    Ref<Camera> cam;
    // Views (the ground height of the screen at its middle) per second.
    float KeySpeed = 0.8f;
    float EdgeSpeed = 0.8f;
    // The band along the screen's edges that pans, in pixels of the 1080-high reference canvas.
    float EdgeWidth = 8.0f;
    // Degrees per second.
    float TurnSpeed = 90.0f;
    // Degrees turned since the level began (positive: turned right, with E).
    float Heading = 0.0f;

    void Update() override;

    // Moves the object by `offset` (x to the screen's right, y to its top) in views.
    void Pan(const Vec2& offset);
    // Turns the object about the vertical through the middle of the view (its own position
    // when the view does not meet the ground).
    void Turn(float degrees);
    // -1, 0 or 1 per axis: which edge bands of a `size` screen the pointer is in (y up).
    static Vec2 EdgeDirection(const Vec2& pointer, const Vec2& size, float band);

private:
    float ViewSpan() const;
    void KeepInside();
};

}  // namespace ls
