// Arbitrary bytes as a script for level 1: every verb with any arguments, calls of the game's own
// methods with odd values, taps on world points anywhere. Ten seconds of game time a run on a
// small city, so that a run takes a fraction of a second.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ls::fuzz::RunLevel(1, {{"gen_MapSizeWidth", 6}, {"gen_MapSizeHeight", 6}, {"gen_HumansValue", 12}},
                       std::string(reinterpret_cast<const char*>(data), size), 20, 0.5f);
    return 0;
}
