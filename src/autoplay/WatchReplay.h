#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// The end panel's "Watch replay" button: plays the match just finished back from its start,
// then the game returns to the main menu. Escape stops watching. Nothing happens while a
// replay is being watched, or when the match was not recorded (a run that plays a replay).
class WatchReplay : public Behaviour {
public:
    void Watch();
};

}  // namespace ls
