#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/scene/EventCall.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiRect.h"

namespace ls {

// A choice from a list of texts. A click opens the list below it; a click on an item selects it
// (onValueChanged with the index, an int, when it changed) and closes the list; a click anywhere
// else closes it without a change. While the list is open it lies above every canvas and the
// pointer is over the interface wherever it is.
//
// Renderer: the header shows captionText() in ScreenRect(); while isOpen(), draw options[i] at
// ItemScreenRect(i) after everything else, highlighting `value` and the hovered item.
class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    int32_t value = 0;
    EventCallList onValueChanged;

    void Awake() override;
    void SetValue(int32_t index);  // clamped into the options; notifies on a change
    void SetValueWithoutNotify(int32_t index);
    void AddOptions(const std::vector<std::string>& more) { options.insert(options.end(), more.begin(), more.end()); }
    void ClearOptions();
    std::string captionText() const;

    bool isOpen() const { return open_; }
    void Show();
    void Hide() { open_ = false; }
    // Item i of the open list, each as tall and wide as the header, stacked below it.
    UiRect ItemScreenRect(int32_t index) const;
    // The item under a screen point, or -1.
    int32_t ItemAt(const Vec2& screenPoint) const;
    int32_t hoveredItem() const { return hoveredItem_; }
    void SetHoveredItem(int32_t i) { hoveredItem_ = i; }

private:
    bool open_ = false;
    int32_t hoveredItem_ = -1;
};

}  // namespace ls
