// Arbitrary stored generator settings: each key present or absent, with any 32-bit value, as an
// old or hand-edited store may hold them. Level 1 is built from them and plays two frames.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "FuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kKeys[] = {"gen_MapSizeWidth",  "gen_MapSizeHeight", "gen_MapRoadIterations",
                                        "gen_CurentChunkSet", "gen_HumansValue",   "gen_ZombiesValue",
                                        "gen_ZombiesSpawnerCount"};
    std::map<std::string, int32_t> stored;
    size_t at = 0;
    for (const char* key : kKeys) {
        if (at + 5 > size) break;
        const bool present = data[at] & 1;
        int32_t value;
        std::memcpy(&value, data + at + 1, sizeof value);
        at += 5;
        if (present) stored[key] = value;
    }
    ls::fuzz::RunLevel(1, stored, "0.1 call GameController.StartGame\n", 2, 0.25f);
    return 0;
}
