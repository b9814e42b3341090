#pragma once
// Runs the shipped game headless from inside a fuzzer, as the command line would: a settings
// store holding the given values, a script, a few frames of level 1. What the fuzzers look for
// is a crash, a hang, a leak or undefined behaviour; the game's own one-line errors are answers.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"
#include "runtime/store/SettingsStore.h"

namespace ls::fuzz {

inline std::string TempFile(const char* name) {
    return "/tmp/ls_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

inline void RunLevel(int level, const std::map<std::string, int32_t>& stored, const std::string& script, int frames,
                     float dt) {
    const std::string store = TempFile("settings.db");
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((store + suffix).c_str());
    if (!stored.empty()) {
        SettingsStore s(store);
        for (const auto& [key, value] : stored) s.SetInt(key, value);
        s.Save();
    }
    CommandLine options;
    options.headless = true;
    options.level = level;
    options.seed = 1;
    options.frames = frames;
    options.dt = dt;
    options.settingsPath = store;
    options.dataDir = LS_SOURCE_DATA_DIR;
    if (!script.empty()) {
        options.scriptPath = TempFile("run.script");
        std::FILE* f = std::fopen(options.scriptPath.c_str(), "wb");
        if (!f) return;
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    Engine engine(options);
    std::string error;
    if (!engine.Start(error)) return;
    HeadlessPlatform platform(options.dt);
    while (engine.Tick(platform)) {
    }
}

}  // namespace ls::fuzz
