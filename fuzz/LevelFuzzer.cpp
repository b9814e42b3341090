// Feeds arbitrary bytes to the level loader as a level file. Bad data must come back as one
// DataError line, never as a crash, a hang or a leak. The shipped data folder provides the
// templates that a fuzzed level may name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/data/DataLoader.h"
#include "runtime/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ls::Scene scene;
    scene.log().SetSink([](ls::LogLevel, const std::string&) {});
    ls::DataLoader loader(scene, ls::DataFolder(LS_SOURCE_DATA_DIR));
    try {
        loader.LoadLevelList();
        loader.ValidateLevelText("fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ls::DataError&) {
    }
    return 0;
}
