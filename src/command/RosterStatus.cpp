/*
 * Derives an entry's status from its unit name, the match flags and the objects still on the map.
 * The general cases come first: a bad index or a disabled entry gives Hidden, and a finished match
 * gives MatchOver for the enabled kinds; after that the branch for the name decides. The result is
 * worked out afresh on each call and nothing is stored.
 */
#include "command/RosterStatus.h"

#include <cmath>
#include <string>

#include "command/UnitController.h"
#include "match/GameController.h"
#include "support/UnitHelicopter.h"

namespace ls {

namespace {

// Rounding up keeps 1 on show until the time has run out: 0.2 gives 1, 3.0 gives 3, and zero or
// less gives 0.
int32_t CeilSeconds(float seconds) { return seconds > 0.0f ? static_cast<int32_t>(std::ceil(seconds)) : 0; }

bool HelicopterWaiting(const Unit& u) {
    // Only the front entry is looked at; an empty list, an empty reference or an object without
    // the component counts as not waiting.
    if (u.Unit_object_list.empty()) return false;
    const GameObject* h = u.Unit_object_list.front().get();
    const UnitHelicopter* heli = h ? h->GetComponent<UnitHelicopter>() : nullptr;
    return heli && heli->evacuation;
}

}  // namespace

RosterStatus RosterStatus::Of(const UnitController& units, int32_t index) {
    RosterStatus s;
    if (index < 0 || static_cast<size_t>(index) >= units.GameUnits.size()) return s;
    const Unit& u = units.GameUnits[static_cast<size_t>(index)];
    if (!u.Unit_enabled) return s;
    const GameController* game = units.gameController.get();
    // Without a GameController the match counts as neither started nor over, so the rules from
    // before the start apply.
    const bool started = game && game->GameStarted;
    if (game && game->GameOver) {
        s.state = State::MatchOver;
        return s;
    }
    // Empty references are not counted: a list of three with one empty gives 2.
    int32_t placed = 0;
    for (const ObjectRef& o : u.Unit_object_list)
        if (o) ++placed;
    const std::string& name = u.Unit_name;
    // The recharge the roster counts down while the kind waits.
    auto recharging = [&]() {
        if (u.Unit_ready) {
            s.state = State::Ready;
        } else {
            s.state = State::Recharging;
            s.rechargeSeconds = CeilSeconds(u.Unit_time_reset_current);
        }
    };

    if (name == "Helicopter") {
        if (!started) s.state = State::AfterStart;
        else if (placed > 0) s.state = HelicopterWaiting(u) ? State::Command : State::Busy;
        else recharging();
    } else if (name == "Soldier" || name == "Hummer" || name == "Snipers") {
        if (!started) {
            // A maximum of 5 with 3 placed leaves 2. The clamp matters because a negative `left`
            // means the kind has no count.
            s.left = std::max(0, u.Unit_max_value - placed);
            s.state = s.left > 0 ? State::Ready : State::LimitReached;
        } else {
            // After the start the controller's own lists decide, not this entry's object list, so
            // `placed` plays no part here.
            const std::vector<ObjectRef>& live = name == "Soldier" ? units.Soldiers : name == "Hummer" ? units.Hummers : units.Snipers;
            bool any = false;
            for (const ObjectRef& o : live) any = any || static_cast<bool>(o);
            s.state = any ? State::Command : State::NoneLeft;
        }
    } else if (name == "Artillery" || name == "AirStrike") {
        if (!started) s.state = State::AfterStart;
        else recharging();
    } else if (name == "Hazards") {
        if (!started) s.state = State::AfterStart;
        else if (u.Unit_is_used || placed > 0) s.state = State::UsedUp;
        else recharging();
    } else if (name == "Mines") {
        if (!started) {
            s.left = std::max(0, u.Unit_max_value - placed);
            s.state = s.left > 0 ? State::Ready : State::LimitReached;
        } else {
            s.state = State::BeforeStartOnly;
        }
    } else if (name == "C4") {
        if (!started) {
            s.left = std::max(0, u.Unit_max_value - placed);
            s.state = s.left > 0 ? State::Ready : State::LimitReached;
        } else if (u.Unit_is_used) {
            s.state = placed > 0 ? State::Busy : State::UsedUp;
        } else {
            s.state = placed > 0 ? State::Command : State::NoneLeft;
        }
    } else {
        // A kind the roster rules do not know has nothing to tell.
        s.state = State::Hidden;
    }
    return s;
}

}  // namespace ls
