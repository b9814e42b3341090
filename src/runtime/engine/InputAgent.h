#pragma once
#include <vector>

#include "runtime/engine/Script.h"

namespace ls {

class Scene;

// A player made of code. Once the events it gave last have all been carried out, the engine
// asks it each frame what to do now; what it answers are script events (taps, clicks, keys), so
// they reach the game through the same input as a script's, and a replay of its match is a
// replay of a player.
class InputAgent {
public:
    virtual ~InputAgent() = default;
    // Events due now (their times are set by the engine). A false return ends the run with
    // `error` as its one line.
    virtual bool Think(Scene& scene, double runTime, std::vector<ScriptEvent>& out, std::string& error) = 0;
};

}  // namespace ls
