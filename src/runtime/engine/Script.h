#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/input/Input.h"

namespace ls {

// Scripted input for headless runs and automated screenshots, one event per line:
//   <seconds> <verb> <args>      (# starts a comment)
// Seconds count the run's own time (frames x frame time), so a script goes on while the game is
// paused. Coordinates are pixels of the 1920 x 1080 reference canvas with the origin at the top
// left, as in a screenshot. The world verbs (tapworld, downworld, upworld X Y Z) take a world point
// instead and press where the main camera shows it at the moment the event is due.
struct ScriptEvent {
    enum class Verb { Down, Move, Up, Tap, Click, Key, Scroll, Touch, Call, DownWorld, UpWorld, TapWorld };
    double time = 0.0;
    Verb verb = Verb::Move;
    Vec2 point{0.0f};           // canvas pixels, origin top left
    Vec3 world{0.0f};           // the world verbs' point
    std::string text;           // widget name, key name, "Class.Method"
    std::string arg;            // call argument, as written
    bool hasArg = false;
    float amount = 0.0f;        // scroll; a key's hold in seconds
    int touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    int line = 0;
};

class Script {
public:
    // False with one line "<file>:<line>: expected ..." for the first bad line.
    static bool Parse(const std::string& fileName, const std::string& text, Script& out, std::string& error);
    // Also false for a folder, and for anything longer than kMaxBytes (read no further).
    static bool Load(const std::string& path, Script& out, std::string& error);
    static constexpr size_t kMaxBytes = size_t{16} << 20;
    const std::vector<ScriptEvent>& events() const { return events_; }
    // An event decided while the run goes on (the autoplay player's); it must not be due before
    // the last one already held, so the order stays the order of time.
    void Append(const ScriptEvent& e) { events_.push_back(e); }

private:
    std::vector<ScriptEvent> events_;
};

}  // namespace ls
