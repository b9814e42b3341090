/*
 * Keeps the chosen index within the options and works out where the open list's items lie.
 * SetValue goes through SetValueWithoutNotify, so both clamp alike and only the first calls
 * onValueChanged. Hit tests reuse ItemScreenRect, so they match the rectangles offered for
 * drawing.
 */
#include "runtime/ui/Dropdown.h"

#include <algorithm>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Widget.h"

namespace ls {

LS_CLASS(Dropdown) {
    c.Base<Selectable>();
    c.Field("options", &Dropdown::options);
    c.Field("value", &Dropdown::value);
    c.Field("onValueChanged", &Dropdown::onValueChanged);
    c.Method<&Dropdown::SetValue>("SetValue");
}

void Dropdown::Awake() { SetValueWithoutNotify(value); }

void Dropdown::SetValue(int32_t index) {
    const int32_t before = value;
    SetValueWithoutNotify(index);
    // Compared after clamping: with three options and value 2, SetValue(7) stays at 2 and notifies
    // nobody.
    if (value != before) onValueChanged.Invoke(scene(), Value(value));
}

void Dropdown::SetValueWithoutNotify(int32_t index) {
    // Empty is handled first because std::clamp needs low <= high, and the upper bound would be
    // -1.
    value = options.empty() ? 0 : std::clamp(index, 0, static_cast<int32_t>(options.size()) - 1);
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    open_ = false;
}

std::string Dropdown::captionText() const {
    if (value < 0 || value >= static_cast<int32_t>(options.size())) return {};
    return options[static_cast<size_t>(value)];
}

void Dropdown::Show() {
    if (!options.empty()) open_ = true;
    hoveredItem_ = -1;
}

UiRect Dropdown::ItemScreenRect(int32_t index) const {
    const Widget* w = GetComponent<Widget>();
    if (!w) return {};
    UiRect r = w->ScreenRect();
    // Screen y grows upward: a header at y 500, 40 high, puts item 0 at 460 and item 1 at 420.
    r.min.y -= r.size.y * static_cast<float>(index + 1);
    return r;
}

int32_t Dropdown::ItemAt(const Vec2& p) const {
    if (!open_) return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(options.size()); ++i)
        if (ItemScreenRect(i).Contains(p)) return i;
    return -1;
}

}  // namespace ls
