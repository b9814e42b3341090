/*
 * Turns the argument list into a filled CommandLine, or one line saying what is wrong. Parse walks
 * the arguments once, and an option that takes a value moves the index past it. The three
 * converters accept a text only if all of it is a number in range, so a typing slip ends in an
 * error instead of a half-read value. Rules between options are checked after the walk, which
 * makes the order of the options on the command line irrelevant to them.
 */
#include "runtime/engine/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ls {

namespace {

// Converts the whole text or fails: "12x" stops at the x, so *end is not the terminator and the
// result is false. `out` is written only on success, which is why callers may pass an
// uninitialised variable and must not read it after false.
bool ToInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
    if (s.empty()) return false;
    // strtoll sets errno when the number overflows but never clears it, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ToUnsigned(const std::string& s, uint64_t& out) {
    // strtoull takes "-1" without complaint and wraps it to the largest value, so a leading minus
    // is refused before the conversion.
    if (s.empty() || s[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool ToReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan". NaN has to stop here, because the range checks in Parse
    // compare with < and >, which are both false for it.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// Nothing ties this text to Parse: a new option needs a branch there and a line here.
std::string CommandLine::Usage() {
    return "usage:\n"
           "  laststreets [--level N] [--seed N] [--settings PATH] [--data DIR] [--fullscreen] [--quality N]\n"
           "              [--size WxH] [--ads house]\n"
           "  laststreets --headless [--level N] [--seed N] [--settings PATH] [--data DIR] [--dt SECONDS]\n"
           "              (--frames N | --seconds T) [--script FILE] [--dump FILE]\n"
           "              [--screenshot FILE] [--audio-wav FILE] [--progress]\n"
           "  laststreets --help | --version\n"
           "\n"
           "  --headless        run without a window at a fixed frame time (default 1/60 s)\n"
           "  --level N         the level to start (0 is the main menu)\n"
           "  --seed N          make the run reproducible\n"
           "  --settings PATH   the settings store (default $XDG_DATA_HOME/last-streets/settings.db)\n"
           "  --data DIR        read levels and templates from DIR\n"
           "  --script FILE     scripted input: '<seconds> <verb> <args>' per line; verbs: down X Y, move X Y,\n"
           "                    up X Y, tap X Y, click WIDGET, key NAME [SECONDS], scroll AMOUNT, touch ID PHASE X Y,\n"
           "                    call Class.Method [ARG]; X Y in pixels of the 1920x1080 canvas, origin top left;\n"
           "                    seconds count real run time (frames x dt), so they go on while the game is paused\n"
           "  --dump FILE       write the final state as JSON\n"
           "  --screenshot FILE write a PNG of the last frame (needs a display, e.g. under xvfb-run)\n"
           "  --audio-wav FILE  write what the mixer played as a WAV file\n"
           "  --frame-stats     print the frame times of the run at its end: median, 90th and 99th\n"
           "                    percentile, worst, and the frames over 16.7 ms; then the phases of\n"
           "                    the ten slowest frames against each phase's median\n"
           "  --threads N       threads for the physics step and the paths (default: every core);\n"
           "                    a seeded run gives the same result with any number\n"
           "  --autoplay [STRATEGY]  a player made of code plays the match through the same input as a\n"
           "                    person: none, sensible (the default), evacuate or defend\n"
           "  --replay FILE     play a recorded match back (headless or in a window); it brings its level,\n"
           "                    seed, settings and frame times, and ends in the same state as the match\n"
           "  --progress        print each level build's progress (\"laststreets: building level 1 ... 40%\");\n"
           "                    without it only a build slower than 10 s prints it\n";
}

// Writes into `o` as it goes and does not reset it, so the caller passes a fresh one and ignores
// its contents after false. When an option is repeated, the last one wins.
bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& o, std::string& error) {
    // These remember that the option was given, whatever its value, for the rules after the loop.
    bool haveFrames = false, haveSeconds = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and steps `i` onto it, so the loop does
        // not read it again as an option. In "--seed --headless" the value is "--headless", which
        // ToUnsigned then refuses.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // An empty path would quietly mean "the default" (for --settings, the player's own store).
        auto path = [&](std::string& out) {
            if (!value(out)) return false;
            // The comma operator sets the message and then yields false, so one return statement
            // does both; the checks below use the same form.
            if (out.empty()) return error = a + " needs a path, not an empty one", false;
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // The walk goes on after this, so a bad option later in the list still fails the
            // parse.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--level") {
            int64_t n;
            if (!value(v)) return false;
            // The upper bound also keeps the cast to int below from losing anything.
            if (!ToInt(v, 0, 1000000, n)) return error = "--level takes a level index (0 or more), not \"" + v + "\"", false;
            o.level = static_cast<int>(n);
        } else if (a == "--seed") {
            uint64_t n;
            if (!value(v)) return false;
            if (!ToUnsigned(v, n)) return error = "--seed takes a whole number 0 or more, not \"" + v + "\"", false;
            // The optional tells a given seed of 0 from no seed at all, which the replay check
            // below relies on.
            o.seed = n;
        } else if (a == "--quality") {
            int64_t n;
            if (!value(v)) return false;
            if (!ToInt(v, 0, 100, n)) return error = "--quality takes a quality level index, not \"" + v + "\"", false;
            o.quality = static_cast<int>(n);
        } else if (a == "--dt") {
            double d;
            if (!value(v)) return false;
            // Below a tenth of a millisecond a frame's time is lost in the clock's rounding, and
            // --seconds would ask for more frames than any run can make.
            if (!ToReal(v, d) || d < kMinDt || d > 1.0)
                return error = "--dt takes seconds per frame, from 0.0001 to 1, not \"" + v + "\"", false;
            o.dt = static_cast<float>(d);
            // A --dt equal to the default could not be told from none by looking at `dt`, hence
            // the flag.
            o.dtGiven = true;
        } else if (a == "--frames") {
            int64_t n;
            if (!value(v)) return false;
            // The shift is done in 64 bits because 1 << 40 does not fit an int.
            if (!ToInt(v, 0, int64_t{1} << 40, n)) return error = "--frames takes a number of frames, not \"" + v + "\"", false;
            o.frames = n;
            haveFrames = true;
        } else if (a == "--seconds") {
            double d;
            if (!value(v)) return false;
            // With the smallest --dt this bound still gives about 1e11 frames, well within
            // int64_t.
            if (!ToReal(v, d) || d < 0.0 || d > 1e7) return error = "--seconds takes a number of seconds, not \"" + v + "\"", false;
            o.seconds = d;
            haveSeconds = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            int64_t w, h;
            // "1920x1080" splits at index 4 into 1920 and 1080. A second x, as in "1920x1080x2",
            // stays in the height's text and fails there. The tests run left to right, so both
            // numbers are set once all of them pass.
            if (x == std::string::npos || !ToInt(v.substr(0, x), 160, 16384, w) || !ToInt(v.substr(x + 1), 120, 16384, h))
                return error = "--size takes WIDTHxHEIGHT in pixels, not \"" + v + "\"", false;
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--settings") {
            if (!path(o.settingsPath)) return false;
        } else if (a == "--data") {
            if (!path(o.dataDir)) return false;
        } else if (a == "--script") {
            if (!path(o.scriptPath)) return false;
        } else if (a == "--dump") {
            if (!path(o.dumpPath)) return false;
        } else if (a == "--screenshot") {
            if (!path(o.screenshotPath)) return false;
        } else if (a == "--audio-wav") {
            if (!path(o.audioWavPath)) return false;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--threads") {
            int64_t n;
            if (!value(v)) return false;
            if (!ToInt(v, 1, 256, n)) return error = "--threads takes a number of threads from 1 to 256, not \"" + v + "\"", false;
            o.threads = static_cast<int>(n);
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            if (o.ads != "house" && o.ads != "none") return error = "--ads takes \"house\" or \"none\", not \"" + o.ads + "\"", false;
        } else if (a == "--autoplay") {
            o.autoplay = true;
            o.autoplayStrategy = "sensible";
            // The strategy is optional: "--autoplay defend" consumes the name, while "--autoplay
            // --seed 5" sees the dash, keeps "sensible" and leaves --seed to the next turn.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') o.autoplayStrategy = args[++i];
        } else if (a == "--replay") {
            if (!path(o.replayPath)) return false;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    // Leaves before the rules below, so "--headless --help" works without a run length.
    if (o.help || o.version) return true;
    if (haveFrames && haveSeconds) return error = "give --frames or --seconds, not both", false;
    if (o.autoplay && !o.scriptPath.empty()) return error = "give --autoplay or --script, not both: each drives the input", false;
    if (!o.replayPath.empty()) {
        // A replay brings its own level, seed, frame time, length and settings.
        if (o.autoplay || !o.scriptPath.empty()) return error = "--replay plays recorded input; leave out --autoplay and --script", false;
        if (o.seed || o.level != 0 || o.dtGiven) return error = "--replay brings its own level, seed and frame time; leave out --level, --seed and --dt", false;
        if (!o.settingsPath.empty()) return error = "--replay plays on the settings it recorded, never on a store of yours; leave out --settings", false;
        // --dt was refused above, so the seconds are counted in frames of the default 1/60 s:
        // --seconds 2 gives 120.
        if (haveSeconds) o.frames = static_cast<int64_t>(std::ceil(o.seconds / o.dt - 1e-9));
        // Returning here spares a headless replay the length demanded below; without --frames or
        // --seconds, `frames` stays -1.
        return true;
    }
    if (o.headless && !haveFrames && !haveSeconds) return error = "--headless needs --frames N or --seconds T", false;
    // Rounds up so the run covers at least the time asked for: 1.1 s at 0.5 s a frame is 2.2, so 3
    // frames. The small subtraction keeps a quotient a hair above a whole number from adding a
    // frame, and 0 seconds gives 0 frames.
    if (haveSeconds) o.frames = static_cast<int64_t>(std::ceil(o.seconds / o.dt - 1e-9));
    return true;
}

}  // namespace ls
