#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/core/Random.h"
#include "runtime/input/Input.h"

namespace ls {

// One recorded match: where it started (the build and data it ran on, the level, the random
// generator's state and the settings store at the level's load), and what came in each frame
// (frame time, screen size, pointer, keys, wheel, touches). Frames count from the match's first.
//
// The file is text, one item a line:
//   last-streets replay 1
//   build HEX / data HEX / level N / random HEX HEX / quality N / ads NAME / frames N
//   store COUNT, then COUNT lines "KEY VALUE"
//   events COUNT, then COUNT lines "FRAME VERB ARGS" with FRAME never going back:
//     dt SECONDS | screen W H | move X Y | down X Y | up X Y | scroll AMOUNT | key NAME |
//     touchsupport 0|1 | touches N then N times "ID PHASE X Y DX DY"
//   end
// Positions are screen pixels as the game reads them (origin bottom left). A file is outside
// input: every number is range-checked, sizes are capped, and nothing in it names a path.
struct Replay {
    struct Event {
        enum class Kind { Dt, Screen, Move, Down, Up, Scroll, Key, TouchSupport, Touches };
        int64_t frame = 0;
        Kind kind = Kind::Move;
        Vec2 point{0.0f};          // move, down, up; screen W H
        float amount = 0.0f;       // dt, scroll
        Key key = Key::Escape;
        bool flag = false;         // touchsupport
        std::vector<Touch> touches;
    };

    static constexpr const char* kMagic = "last-streets replay";
    static constexpr int kFormat = 1;
    static constexpr size_t kMaxBytes = size_t{64} << 20;
    static constexpr size_t kMaxStoreKeys = 100000;
    static constexpr size_t kMaxKeyLength = 256;
    static constexpr size_t kMaxTouches = 64;
    static constexpr int64_t kMaxFrames = int64_t{1} << 36;

    std::string build;
    std::string data;
    int level = 0;
    Random::State random;
    int quality = -1;
    std::string ads;  // "" (none) or a provider's name
    int64_t frames = 0;
    std::vector<std::pair<std::string, int32_t>> store;
    std::vector<Event> events;

    std::string Write() const;
    // False with one line: "<file>: ..." saying what is wrong (not a replay, damaged, where).
    static bool Parse(const std::string& fileName, const std::string& text, Replay& out, std::string& error);
    static bool Load(const std::string& path, Replay& out, std::string& error);
};

}  // namespace ls
