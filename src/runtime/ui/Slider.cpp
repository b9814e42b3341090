/*
 * Turns pointer positions and script calls into a slider value. Every write made here passes
 * through Constrain, so the stored value stays in range, while SetValue alone tells the listeners.
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Widget.h"

namespace ls {

LS_CLASS(Slider) {
    c.Base<Selectable>();
    c.Field("minValue", &Slider::minValue);
    c.Field("maxValue", &Slider::maxValue);
    c.Field("value", &Slider::value);
    c.Field("wholeNumbers", &Slider::wholeNumbers);
    c.Field("onValueChanged", &Slider::onValueChanged);
    c.Method<&Slider::SetValue>("SetValue");
}

// Level data may hold a value outside the range or between whole numbers; show what it means.
void Slider::Awake() { value = Constrain(value); }

float Slider::Constrain(float v) const {
    const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    // NaN and infinities become the low end, since a NaN would pass through the clamp and then
    // differ from every stored value.
    if (!std::isfinite(v)) v = lo;
    v = math::Clamp(v, lo, hi);
    if (wholeNumbers) v = math::Clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::SetValue(float v) {
    const float c = Constrain(v);
    if (c == value) return;
    value = c;
    onValueChanged.Invoke(scene(), Value(value));
}

void Slider::SetValueWithoutNotify(float v) { value = Constrain(v); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero; it reads as the left end.
    if (maxValue == minValue) return 0.0f;
    return math::Clamp01((value - minValue) / (maxValue - minValue));
}

float Slider::ValueAt(const Vec2& screenPoint) const {
    const Widget* w = GetComponent<Widget>();
    if (!w) return value;
    const UiRect r = w->ScreenRect();
    // Capping the inset at half the width keeps the track from going negative. With width 220 and
    // radius 10 the track is 200, so a point 60 from the left edge gives t = 0.25.
    const float inset = std::min(HandleRadius(), r.size.x * 0.5f);
    const float track = r.size.x - 2.0f * inset;
    const float t = track > 0.0f ? math::Clamp01((screenPoint.x - r.min.x - inset) / track) : 0.0f;
    return Constrain(minValue + (maxValue - minValue) * t);
}

float Slider::HandleRadius() const {
    const Widget* w = GetComponent<Widget>();
    if (!w) return 0.0f;
    return std::max(4.0f, std::min(w->ScreenRect().size.y * 0.5f, 16.0f * w->ScreenScale().y));
}

}  // namespace ls
