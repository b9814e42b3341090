/*
 * Turns the pointer's state into hover, press, drag and dropdown events once per interface phase.
 * A single raycast picks the hit object, and the later steps work from it in a fixed order: hover,
 * press, drag, release, then the controls' display states. Whatever must last between phases is
 * held as object refs that are checked for null when used, because listeners can change the scene
 * in between. The draw list and the hit test share one back-to-front walk of the canvases, so the
 * last widget drawn at a point is the one that is hit.
 */
#include "runtime/ui/UiSystem.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/PointerEvents.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Toggle.h"
#include "runtime/ui/Widget.h"

namespace ls {

namespace {

// The canvases that start a widget tree (a canvas inside another belongs to the outer tree),
// lowest sortingOrder first; equal orders keep creation order.
std::vector<Canvas*> RootCanvases(Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* c : scene.FindAll<Canvas>()) {
        const GameObject* p = c->gameObject().parent();
        // The search starts at the parent because GetComponentInParent also looks at the object it
        // is called on, and every canvas would find itself.
        if (!c->enabled() || (p && p->GetComponentInParent<Canvas>())) continue;
        roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

using Visit = std::function<void(GameObject&, const UiRect&)>;

// Tree order, parents before children; rectangles computed top-down with the same Layout the
// widgets use for ScreenRect, so drawing, hit tests and scripts agree.
void Walk(GameObject& o, const UiRect& parentRect, const Vec2& parentScale, const Visit& visit) {
    // Returning here drops the whole subtree, so nothing below an inactive object is drawn or hit.
    if (!o.activeInHierarchy() || o.destroyed()) return;
    UiRect rect = parentRect;
    Vec2 scale = parentScale;
    // An object without a Widget is not visited, but its children are still walked, with the
    // rectangle and scale it was given.
    if (const Widget* w = o.GetComponent<Widget>()) {
        w->Layout(parentRect, parentScale, rect, scale);
        visit(o, rect);
    }
    for (GameObject* c : o.children()) Walk(*c, rect, scale, visit);
}

void WalkCanvases(Scene& scene, const Visit& visit) {
    const UiRect screen{Vec2(0.0f), Vec2(static_cast<float>(scene.screenWidth()), static_cast<float>(scene.screenHeight()))};
    for (Canvas* c : RootCanvases(scene)) {
        GameObject& root = c->gameObject();
        const Vec2 scale(c->scaleFactor());
        // The canvas object's own anchors and size are ignored: its widget is the whole screen.
        if (root.GetComponent<Widget>()) visit(root, screen);
        for (GameObject* child : root.children()) Walk(*child, screen, scale, visit);
    }
}

// One enabled raycastTarget graphic is enough. A control counts by itself only when its object has
// no Graphic at all; even a disabled one rules that out, so switching off raycastTarget on a
// button's only graphic lets the pointer through.
bool CatchesPointer(const GameObject& o) {
    bool anyGraphic = false;
    bool control = false;
    for (const auto& c : o.components()) {
        if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
            anyGraphic = true;
            if (g->enabled() && g->raycastTarget) return true;
        } else if (auto* s = dynamic_cast<const Selectable*>(c.get())) {
            control = control || s->enabled();
        }
    }
    return control && !anyGraphic;
}

// The control the pointer operates at `o`: the nearest enabled Selectable at or above it.
Selectable* ControlAt(GameObject* o) {
    // The test is for enabled, not interactable: a greyed-out button is still returned and ends
    // the climb, so the press does not reach a control that encloses it.
    for (; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
    return nullptr;
}

PointerEvents* PointerEventsAt(GameObject* o) {
    for (; o; o = o->parent())
        if (auto* e = o->GetComponent<PointerEvents>(); e && e->enabled()) return e;
    return nullptr;
}

}  // namespace

UiSystem& UiSystem::Of(Scene& scene) {
    if (UiSystem* u = scene.system<UiSystem>()) return *u;
    return *scene.AddSystem(std::make_unique<UiSystem>(scene));
}

void UiSystem::CollectDrawList(std::vector<Widget*>& out) const {
    // The walk visits only objects that have a Widget, so no null goes into the list.
    WalkCanvases(scene_, [&](GameObject& o, const UiRect&) { out.push_back(o.GetComponent<Widget>()); });
}

Dropdown* UiSystem::openDropdown() const {
    GameObject* o = openDropdown_.get();
    Dropdown* d = o ? o->GetComponent<Dropdown>() : nullptr;
    // The ref alone proves little: the list may have been closed, or its object disabled, since it
    // was stored. Callers get null in those cases.
    return d && d->isOpen() && d->isActiveAndEnabled() ? d : nullptr;
}

GameObject* UiSystem::Raycast(const Vec2& p) const {
    // An open list is modal: only its items and the dropdown's own rectangle can be hit, and
    // everything else gives null.
    if (Dropdown* d = openDropdown()) {
        const Widget* w = d->GetComponent<Widget>();
        if (d->ItemAt(p) >= 0 || (w && w->ScreenRect().Contains(p))) return &d->gameObject();
        return nullptr;
    }
    GameObject* top = nullptr;
    WalkCanvases(scene_, [&](GameObject& o, const UiRect& r) {
        // No early exit: the walk runs back to front, so each later match replaces the one it
        // covers.
        if (r.Contains(p) && CatchesPointer(o)) top = &o;
    });
    return top;
}

bool UiSystem::WidgetCenter(const std::string& objectName, Vec2& screenPx) const {
    for (GameObject* o : scene_.AllObjects()) {
        if (o->name() != objectName || !o->activeInHierarchy() || o->destroyed()) continue;
        if (const Widget* w = o->GetComponent<Widget>()) {
            screenPx = w->ScreenRect().center();
            return true;
        }
    }
    return false;
}

UiSystem::Pointer UiSystem::ReadPointer() const {
    const Input& in = scene_.input();
    Pointer p;
    p.present = true;
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        p.position = t.position;
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended;
        p.canceled = t.phase == TouchPhase::Canceled;
        // A touch that has just begun is both down and held; one that ended or was cancelled is
        // neither.
        p.held = !p.up && !p.canceled;
        return p;
    }
    p.position = in.mousePosition();
    p.down = in.GetMouseButtonDown();
    p.held = in.GetMouseButton();
    p.up = in.GetMouseButtonUp();
    return p;
}

void UiSystem::InterfacePhase(Scene&) {
    if (openDropdown_ && !openDropdown()) openDropdown_ = {};
    const Pointer p = ReadPointer();
    GameObject* hit = p.present ? Raycast(p.position) : nullptr;
    underPointer_ = hit;
    // With a list open, a point outside it has no hit object but still counts as over the
    // interface, so the tap that closes the list does not also reach the map.
    overUi_ = p.present && (hit != nullptr || openDropdown() != nullptr);
    if (Dropdown* d = openDropdown()) d->SetHoveredItem(d->ItemAt(p.position));

    UpdateHover(hit);
    if (p.down) PointerDown(hit, p);
    // On the phase of the press PointerDown has already set the value, so dragging starts with the
    // next one. It follows the pointer even when it leaves the slider.
    if (GameObject* s = dragSlider_.get(); s && p.held && !p.down) {
        if (Slider* slider = s->GetComponent<Slider>(); slider && slider->IsInteractable())
            slider->SetValue(slider->ValueAt(p.position));
    }
    // Release comes after press, so a click that begins and ends within one phase still has its
    // pressed control to compare with.
    if (p.up || p.canceled) PointerUp(hit, p);
    // Runs last so that a release handled just above already shows as not pressed.
    RefreshSelectableStates(hit);
}

// Compares the old and new chains from the hit object up to its root. Moving from one button to
// its sibling in a panel sends exit to the first and enter to the second; the panel is in both
// chains and hears nothing.
void UiSystem::UpdateHover(GameObject* hit) {
    std::vector<ObjectRef> chain;
    for (GameObject* o = hit; o; o = o->parent()) chain.push_back(o->ref());
    auto contains = [](const std::vector<ObjectRef>& list, const ObjectRef& r) {
        return std::find(list.begin(), list.end(), r) != list.end();
    };
    // Both loops below run over local lists, so a listener that causes hoverChain_ to be cleared
    // or changed cannot invalidate the iteration.
    const std::vector<ObjectRef> before = hoverChain_;
    hoverChain_ = chain;
    // Leaving: innermost first. Entering: outermost first.
    for (const ObjectRef& r : before) {
        if (contains(chain, r)) continue;
        if (GameObject* o = r.get())
            if (auto* e = o->GetComponent<PointerEvents>(); e && e->enabled()) e->onPointerExit.Invoke(scene_);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (contains(before, *it)) continue;
        if (GameObject* o = it->get())
            if (auto* e = o->GetComponent<PointerEvents>(); e && e->enabled()) e->onPointerEnter.Invoke(scene_);
    }
}

void UiSystem::PointerDown(GameObject* hit, const Pointer& p) {
    pressedObject_ = hit;
    pressedControl_ = {};
    dragSlider_ = {};
    pressedItem_ = -1;
    pressOnDropdownList_ = false;
    if (Dropdown* d = openDropdown()) {
        // An open list takes the whole press: an item, or a click elsewhere that closes it.
        pressOnDropdownList_ = true;
        pressedItem_ = d->ItemAt(p.position);
        return;
    }
    // Listeners run before the control is looked up, so a control they disable is not pressed.
    if (PointerEvents* e = PointerEventsAt(hit)) e->onPointerDown.Invoke(scene_);
    Selectable* control = ControlAt(hit);
    if (!control || !control->IsInteractable()) return;
    // This may be an ancestor of the hit object, for instance the button around the label that was
    // hit.
    pressedControl_ = &control->gameObject();
    if (auto* slider = dynamic_cast<Slider*>(control)) {
        dragSlider_ = &slider->gameObject();
        slider->SetValue(slider->ValueAt(p.position));
    }
}

void UiSystem::PointerUp(GameObject* hit, const Pointer& p) {
    if (pressOnDropdownList_) {
        if (Dropdown* d = openDropdown()) {
            // The item is read while the list is still open, and the list is closed before
            // SetValue, so listeners called from there find no open dropdown. Pressing on item 2
            // and releasing on item 3 closes the list and chooses nothing.
            const int item = d->ItemAt(p.position);
            d->Hide();
            openDropdown_ = {};
            if (!p.canceled && item >= 0 && item == pressedItem_) d->SetValue(item);
        }
    } else {
        // The release goes to where the press began, not to where the pointer is now, and is sent
        // for a cancelled touch too.
        if (PointerEvents* e = PointerEventsAt(pressedObject_.get())) e->onPointerUp.Invoke(scene_);
        GameObject* pressed = pressedControl_.get();
        Selectable* control = pressed ? ControlAt(pressed) : nullptr;
        // A click is a press and a release over the same control; dragging off cancels it.
        if (control && !p.canceled && ControlAt(hit) == control && control->IsInteractable()) {
            if (auto* b = dynamic_cast<Button*>(control)) b->Press();
            else if (auto* t = dynamic_cast<Toggle*>(control)) t->Click();
            else if (auto* d = dynamic_cast<Dropdown*>(control)) {
                d->Show();
                // Show() may leave the list closed, so the dropdown is recorded only once it
                // reports being open.
                if (d->isOpen()) openDropdown_ = &d->gameObject();
            }
        }
    }
    pressedObject_ = {};
    pressedControl_ = {};
    dragSlider_ = {};
    pressedItem_ = -1;
    pressOnDropdownList_ = false;
}

void UiSystem::RefreshSelectableStates(GameObject* hit) {
    // Only the controls marked last time are cleared, which avoids a search of the scene. At most
    // two are marked again: the hovered one and the pressed one.
    for (const ObjectRef& r : stateTouched_)
        if (GameObject* o = r.get())
            if (auto* s = o->GetComponent<Selectable>()) s->SetPointerState(false, false);
    stateTouched_.clear();
    Selectable* hovered = ControlAt(hit);
    GameObject* pressed = pressedControl_.get();
    if (hovered) {
        hovered->SetPointerState(true, pressed == &hovered->gameObject());
        stateTouched_.push_back(&hovered->gameObject());
    }
    // The pointer was dragged off the pressed control: it stays pressed but not hovered, while any
    // other control under the pointer is hovered but not pressed.
    if (pressed && (!hovered || pressed != &hovered->gameObject())) {
        if (auto* s = pressed->GetComponent<Selectable>()) s->SetPointerState(false, true);
        stateTouched_.push_back(pressed);
    }
}

// Forgets the pointer's whole history without sending exit or release events.
void UiSystem::Reset() {
    underPointer_ = {};
    overUi_ = false;
    hoverChain_.clear();
    pressedObject_ = {};
    pressedControl_ = {};
    dragSlider_ = {};
    openDropdown_ = {};
    pressedItem_ = -1;
    pressOnDropdownList_ = false;
    stateTouched_.clear();
}

void UiSystem::LevelUnloaded(Scene&) { Reset(); }

}  // namespace ls
