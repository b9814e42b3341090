// Arbitrary stored generator settings: each key present or absent, with odd values as an old or
// hand-edited store may hold them (negative, zero, one, sizes without an inner cell, any chunk set).
// Level 1 is built from them and plays two frames. Sizes and counts are folded into a range that
// builds in seconds under the sanitizers: the clamping of values past the limits is the settings
// test's, and a city of the largest size takes minutes to build and play here, which would leave
// the fuzzer no time for anything else.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "FuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each key with the fold applied to its value (0: none).
    static const struct {
        const char* key;
        int32_t fold;
    } kKeys[] = {{"gen_MapSizeWidth", 48},   {"gen_MapSizeHeight", 48}, {"gen_MapRoadIterations", 64},
                 {"gen_CurentChunkSet", 0},  {"gen_HumansValue", 2000}, {"gen_ZombiesValue", 0},
                 {"gen_ZombiesSpawnerCount", 64}};
    std::map<std::string, int32_t> stored;
    size_t at = 0;
    for (const auto& k : kKeys) {
        if (at + 5 > size) break;
        const bool present = data[at] & 1;
        int32_t value;
        std::memcpy(&value, data + at + 1, sizeof value);
        at += 5;
        if (k.fold > 0) value %= k.fold;  // keeps the sign: negative values stay negative
        if (present) stored[k.key] = value;
    }
    ls::fuzz::RunLevel(1, stored, "0.1 call GameController.StartGame\n", 2, 0.25f);
    return 0;
}
