#pragma once
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class Dropdown;
class GameObject;
class Scene;
class Slider;
class Widget;

// The interface's event system. In the interface phase it takes the pointer from scene.input()
// (the first touch when there is one, else the mouse), finds the topmost widget under it and
// turns presses into hover, clicks, drags and dropdown choices. Headless and windowed alike.
//
// Topmost: canvases by sortingOrder (ties: creation order), inside a canvas later in tree order
// (children above parents, later siblings above earlier ones), an open dropdown list above all.
// Only active widgets with an enabled raycastTarget Graphic (or a control without any graphic)
// on a Canvas catch the pointer.
class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(scene) {}
    // The scene's interface system, added on first use.
    static UiSystem& Of(Scene& scene);

    void InterfacePhase(Scene& scene) override;
    void LevelUnloaded(Scene& scene) override;

    // The pointer is over a widget that catches it (or a dropdown list is open): a tap there is
    // the interface's, never the map's.
    bool IsPointerOverUI() const { return overUi_; }
    GameObject* WidgetUnderPointer() const { return underPointer_.get(); }
    // The centre of the first active widget with this name, in screen pixels, y up.
    bool WidgetCenter(const std::string& objectName, Vec2& screenPx) const;

    // The topmost widget object catching the pointer at a screen point (null: none).
    GameObject* Raycast(const Vec2& screenPoint) const;
    // Every active widget of every canvas, back to front: the drawing order.
    void CollectDrawList(std::vector<Widget*>& out) const;
    // The dropdown whose list is open, if any (drawn above everything).
    Dropdown* openDropdown() const;

private:
    struct Pointer {
        bool present = false;
        Vec2 position{0.0f};
        bool down = false, held = false, up = false, canceled = false;
    };
    Pointer ReadPointer() const;
    void UpdateHover(GameObject* hit);
    void PointerDown(GameObject* hit, const Pointer& p);
    void PointerUp(GameObject* hit, const Pointer& p);
    void RefreshSelectableStates(GameObject* hit);
    void Reset();

    Scene& scene_;
    ObjectRef underPointer_;
    bool overUi_ = false;
    std::vector<ObjectRef> hoverChain_;  // the hit object and its ancestors
    ObjectRef pressedObject_;            // where the button went down
    ObjectRef pressedControl_;           // the control (Selectable) it went down on
    ObjectRef dragSlider_;
    ObjectRef openDropdown_;
    int pressedItem_ = -1;               // dropdown item the press began on
    bool pressOnDropdownList_ = false;
    std::vector<ObjectRef> stateTouched_;  // selectables whose hover/press state was set
};

}  // namespace ls
