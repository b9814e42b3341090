/*
 * Reads a text of timed commands into a list of events sorted by time. Load fetches the file under
 * a size limit and hands it to Parse, which splits each line into words: a time, a verb, and the
 * arguments that verb takes. Each verb checks its own word count and values, and the first bad
 * line stops the parse with a message naming file, line and expected form. Nothing is executed
 * here.
 */
#include "runtime/engine/Script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/engine/CappedFile.h"

namespace ls {

namespace {

// Accepts a word only if all of it is a finite number: "1.5" passes, while "1.5s", "nan" and
// "1e999" fail. The empty string needs its own check, because strtod stops at once on the
// terminating zero and it would pass as 0.
bool Real(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

}  // namespace

// `out` is emptied first and filled line by line, so it is complete and sorted only when this
// returns true.
bool Script::Parse(const std::string& fileName, const std::string& text, Script& out, std::string& error) {
    out.events_.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline leaves the carriage return of a Windows line ending in place; it would otherwise
        // show up in the quoted line of an error.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // Only a # that starts the line makes a comment. After a command it is one more word and
        // fails the word count.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Always returns false, so a caller can set the message and leave in one statement. The
        // line is quoted without its indentation.
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(number) + ": expected " + what + " in \"" + line.substr(first) + "\"";
            return false;
        };
        ScriptEvent e;
        e.line = number;
        if (!Real(w[0], e.time) || e.time < 0.0) return fail("a time in seconds first");
        if (w.size() < 2) return fail("a verb after the time");
        const std::string& verb = w[1];
        // Reads X and Y from word `at` on and insists that they are the last words. "0.5 tap 100
        // 200" has 4 words and at = 2, so it fits; a touch line has its point at 4 and needs 6
        // words.
        auto point = [&](size_t at) {
            double x, y;
            if (w.size() != at + 2 || !Real(w[at], x) || !Real(w[at + 1], y)) return false;
            e.point = Vec2(static_cast<float>(x), static_cast<float>(y));
            return true;
        };
        if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
            e.verb = verb == "down" ? ScriptEvent::Verb::Down
                     : verb == "move" ? ScriptEvent::Verb::Move
                     : verb == "up"   ? ScriptEvent::Verb::Up
                                      : ScriptEvent::Verb::Tap;
            if (!point(2)) return fail(verb + " X Y");
        } else if (verb == "tapworld" || verb == "downworld" || verb == "upworld") {
            e.verb = verb == "tapworld" ? ScriptEvent::Verb::TapWorld
                     : verb == "downworld" ? ScriptEvent::Verb::DownWorld
                                           : ScriptEvent::Verb::UpWorld;
            double x, y, z;
            // Five words: time, verb and three coordinates. The point goes into e.world, apart
            // from the screen positions in e.point.
            if (w.size() != 5 || !Real(w[2], x) || !Real(w[3], y) || !Real(w[4], z))
                return fail(verb + " X Y Z (a world point)");
            e.world = Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        } else if (verb == "click") {
            e.verb = ScriptEvent::Verb::Click;
            if (w.size() != 3) return fail("click WIDGET (the name of a widget object)");
            e.text = w[2];
        } else if (verb == "key") {
            e.verb = ScriptEvent::Verb::Key;
            static const char* const kKeys[] = {"Escape", "F3", "F4", "F11", "F12", "Left", "Right", "Up", "Down",
                                                "W", "A", "S", "D", "Q", "E", "1", "2", "3"};
            // An optional hold: the camera's keys act while they are down.
            double hold = 0.0;
            // Names match exactly, including case. Without a fourth word hold stays 0, so "1 key
            // F3" and "1 key F3 0" give the same event, while a negative hold is refused.
            if (w.size() < 3 || w.size() > 4 || std::find(std::begin(kKeys), std::end(kKeys), w[2]) == std::end(kKeys) ||
                (w.size() == 4 && (!Real(w[3], hold) || hold < 0.0)))
                return fail("key NAME [SECONDS] with NAME one of Escape, F3, F4, F11, F12, Left, Right, Up, Down, W, A, S, D, "
                            "Q, E, 1, 2, 3 and SECONDS held (0 or more)");
            e.text = w[2];
            e.amount = static_cast<float>(hold);
        } else if (verb == "scroll") {
            e.verb = ScriptEvent::Verb::Scroll;
            double a;
            if (w.size() != 3 || !Real(w[2], a)) return fail("scroll AMOUNT (one wheel notch is 0.1)");
            e.amount = static_cast<float>(a);
        } else if (verb == "touch") {
            e.verb = ScriptEvent::Verb::Touch;
            double id;
            // The id is read as a real number, so the comparison with floor is what turns away
            // 1.5; "2" and "2.0" both give 2.
            if (w.size() != 6 || !Real(w[2], id) || id != std::floor(id)) return fail("touch ID PHASE X Y");
            e.touchId = static_cast<int>(id);
            const std::string& p = w[3];
            if (p == "began") e.phase = TouchPhase::Began;
            else if (p == "moved") e.phase = TouchPhase::Moved;
            else if (p == "stationary") e.phase = TouchPhase::Stationary;
            else if (p == "ended") e.phase = TouchPhase::Ended;
            else if (p == "canceled") e.phase = TouchPhase::Canceled;
            else return fail("a touch phase: began, moved, stationary, ended or canceled");
            if (!point(4)) return fail("touch ID PHASE X Y");
        } else if (verb == "call") {
            e.verb = ScriptEvent::Verb::Call;
            // The dot must have text on both sides: "Class.Method" passes, ".Method" and "Class."
            // do not. Whether the class and method exist is not checked here.
            if (w.size() < 3 || w.size() > 4 || w[2].find('.') == std::string::npos || w[2].front() == '.' ||
                w[2].back() == '.')
                return fail("call Class.Method [ARG]");
            e.text = w[2];
            // The argument stays as text, and hasArg tells a call that has one from a call
            // without.
            if (w.size() == 4) {
                e.arg = w[3];
                e.hasArg = true;
            }
        } else {
            return fail("a verb: down, move, up, tap, tapworld, downworld, upworld, click, key, scroll, touch or call");
        }
        out.events_.push_back(e);
    }
    // Lines may stand in any order in the file. The sort must be stable so that events with equal
    // times keep their file order: a down and an up both at 1.0 would otherwise be free to swap.
    std::stable_sort(out.events_.begin(), out.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return true;
}

// The path doubles as the file name in Parse's messages. If reading fails, `out` is left as it
// was.
bool Script::Load(const std::string& path, Script& out, std::string& error) {
    std::string text;
    if (!ReadCappedFile(path, kMaxBytes, "a script", text, error)) return false;
    return Parse(path, text, out, error);
}

}  // namespace ls
