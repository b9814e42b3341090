/*
 * Derives a control's look from its interactable flag and its pointer state. state() picks one
 * state, tint() maps that to a colour, and TintFor() lets a graphic find the control that tints
 * it. Nothing is cached, so a changed flag or colour shows at the next query.
 */
#include "runtime/ui/Selectable.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

Selectable::~Selectable() = default;

// Copies configuration only; pointer state belongs to the new object.
Selectable::Selectable(const Selectable& o)
    : Behaviour(o),
      interactable(o.interactable),
      normalColor(o.normalColor),
      highlightedColor(o.highlightedColor),
      pressedColor(o.pressedColor),
      disabledColor(o.disabledColor),
      targetGraphic(o.targetGraphic) {}

LS_CLASS(Selectable) {
    c.Field("interactable", &Selectable::interactable);
    c.Field("normalColor", &Selectable::normalColor);
    c.Field("highlightedColor", &Selectable::highlightedColor);
    c.Field("pressedColor", &Selectable::pressedColor);
    c.Field("disabledColor", &Selectable::disabledColor);
    c.Field("targetGraphic", &Selectable::targetGraphic);
    c.Method<&Selectable::SetInteractable>("SetInteractable");
}

// Stricter than state(), which looks at the flag alone: here the behaviour must also be active and
// enabled.
bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled(); }

Selectable::State Selectable::state() const {
    if (!interactable) return State::disabled;
    // The order matters: disabled beats the pointer states, and pressed needs hover too, so a
    // press dragged off the control shows as normal until the pointer returns.
    if (pressed_ && hovered_) return State::pressed;
    if (hovered_) return State::highlighted;
    return State::normal;
}

Vec4 Selectable::tint() const {
    switch (state()) {
        case State::normal: return normalColor;
        case State::highlighted: return highlightedColor;
        case State::pressed: return pressedColor;
        case State::disabled: return disabledColor;
    }
    return normalColor;
}

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    // With no explicit target, falls back to a graphic on the same object; null when there is
    // none.
    return gameObject().GetComponent<Graphic>();
}

Vec4 Selectable::TintFor(const Graphic& g) {
    for (const auto& c : g.gameObject().components()) {
        auto* s = dynamic_cast<Selectable*>(c.get());
        // Comparing with target() keeps a second graphic on the same object untinted.
        if (s && s->enabled() && s->target() == &g) return s->tint();
    }
    // White leaves the graphic's own colour unchanged when multiplied.
    return Vec4(1.0f);
}

}  // namespace ls
