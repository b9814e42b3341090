#pragma once
#include <cstdint>

namespace ls {

class UnitController;

// What a roster entry can do right now and why, read from the roster's own state (never
// changing it): the tooltips and the buttons' small labels tell the player what the roster
// rules decide.
struct RosterStatus {
    enum class State {
        Hidden,           // the kind is not offered in this level
        Ready,            // select it and tap the map
        Command,          // the button commands what is on the map (waypoint, fly out, detonate)
        AfterStart,       // only once the match runs
        BeforeStartOnly,  // only before the start
        LimitReached,     // all that may stand on the map are placed
        Recharging,       // waits for its recharge
        Busy,             // acting on its own now (the helicopter flying in, the charges going off)
        UsedUp,           // once per match, and used
        NoneLeft,         // nothing of the kind is left on the map to command
        MatchOver,
    };

    State state = State::Hidden;
    // How many more may be placed now (before the start, for the kinds with a limit); -1 when
    // the kind has no count.
    int32_t left = -1;
    // Whole seconds of recharge left, rounded up; 0 when not recharging.
    int32_t rechargeSeconds = 0;

    // The status of roster entry `index` of `units`.
    static RosterStatus Of(const UnitController& units, int32_t index);
};

}  // namespace ls
