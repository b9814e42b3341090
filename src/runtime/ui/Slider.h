#pragma once
#include "runtime/scene/EventCall.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiRect.h"

namespace ls {

// A horizontal slider from minValue (left edge of the widget) to maxValue (right edge).
// Pressing on it and dragging sets the value from the pointer's x; each change calls
// onValueChanged with the new value (a float).
//
// Renderer: a track over ScreenRect() inset by HandleRadius() at both ends, filled from the left
// to normalizedValue(), with a handle of that radius at that point.
class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    EventCallList onValueChanged;

    void Awake() override;
    // Clamped (and rounded with wholeNumbers); notifies only when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    // The value that a pointer at this screen point stands for: the track runs between the
    // widget's edges inset by the handle's radius, as drawn, so a press on the drawn end of the
    // track gives the end value.
    float ValueAt(const Vec2& screenPoint) const;
    // The handle's radius in screen pixels, from the widget's height and the canvas's scale.
    float HandleRadius() const;

private:
    float Constrain(float v) const;
};

}  // namespace ls
