#pragma once
#include <string>

#include "runtime/core/MathUtil.h"

namespace ls {

// One move of a player's hand: a tap on a named widget, a tap at a point of the screen (canvas
// pixels, 1920 x 1080, origin top left), or a turn of the mouse wheel (one notch is 0.1).
// `note` says what it is for, for the report.
struct PlayerAction {
    enum class Kind { Click, Tap, Scroll };
    Kind kind = Kind::Click;
    std::string widget;
    Vec2 canvas{0.0f};
    float amount = 0.0f;
    std::string note;

    static PlayerAction Click(std::string widget, std::string note = {}) {
        PlayerAction a;
        a.widget = std::move(widget);
        a.note = std::move(note);
        return a;
    }
    static PlayerAction Tap(const Vec2& at, std::string note = {}) {
        PlayerAction a;
        a.kind = Kind::Tap;
        a.canvas = at;
        a.note = std::move(note);
        return a;
    }
    static PlayerAction Scroll(float amount, std::string note = {}) {
        PlayerAction a;
        a.kind = Kind::Scroll;
        a.amount = amount;
        a.note = std::move(note);
        return a;
    }
};

}  // namespace ls
