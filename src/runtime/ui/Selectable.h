#pragma once
#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Graphic.h"

namespace ls {

// What the pointer can operate: buttons, sliders, toggles and dropdowns. A non-interactable
// control still catches the pointer (a disabled button is not a hole into the map) but does
// nothing. The UiSystem keeps hovered/pressed up to date.
//
// Renderer: multiply the target graphic's colour by tint() (normal / highlighted while hovered /
// pressed while held over it / disabled when not interactable).
class Selectable : public Behaviour {
public:
    enum class State { normal, highlighted, pressed, disabled };

    bool interactable = true;
    Vec4 normalColor{1.0f};
    Vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic the colours tint; empty means the first Graphic on this object.
    Ref<Graphic> targetGraphic;

    ~Selectable() override = 0;

    // Interactable, enabled and in an active hierarchy.
    bool IsInteractable() const;
    void SetInteractable(bool on) { interactable = on; }
    State state() const;
    Vec4 tint() const;
    Graphic* target() const;
    // The tint a renderer applies to `g`: that of an enabled Selectable on the same object
    // targeting it, else white.
    static Vec4 TintFor(const Graphic& g);

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

    // UiSystem side.
    void SetPointerState(bool hovered, bool pressed) { hovered_ = hovered, pressed_ = pressed; }

protected:
    Selectable() = default;
    Selectable(const Selectable& o);

private:
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace ls
