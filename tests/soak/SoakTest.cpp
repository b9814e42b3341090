// A long headless run of level 1 on a 40 x 40 city with every unit kind placed and the level
// restarted again and again: nothing may grow from one level to the next. The default is the
// short form kept in the suite; LS_SOAK_MINUTES=60 LS_SOAK_RESTART=180 is the hour-long soak
// (run it under the sanitizers' build), which prints the memory curve as it goes.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/engine/Engine.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "soak/SoakPlayer.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace ls::test {
namespace {

double EnvOr(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

// Bytes the program has allocated and not freed: the sanitizer's own count when it owns the heap,
// glibc's otherwise. Unlike the resident size, it does not keep freed pages that the allocator
// holds on to, so it shows what the game keeps.
size_t HeapInUse() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

struct Sample {
    int level = 0;
    double minute = 0.0;
    size_t heap = 0;
    size_t resident = 0;
};

TEST(Soak, EveryUnitKindAndRestartsKeepTheHeapFlat) {
    const double minutes = EnvOr("LS_SOAK_MINUTES", 5.0);
    const double restartEvery = EnvOr("LS_SOAK_RESTART", 60.0);
    const int mapSize = static_cast<int>(EnvOr("LS_SOAK_MAP", 40.0));

    char pattern[] = "/tmp/ls-soak-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const std::string storePath = (folder / "settings.db").string();
    {
        SettingsStore store(storePath);
        store.SetInt("gen_MapSizeWidth", mapSize);
        store.SetInt("gen_MapSizeHeight", mapSize);
        store.Save();
    }
    CommandLine options;
    options.headless = true;
    options.level = 1;
    options.seed = 5;
    options.dt = 1.0f / 30.0f;
    options.settingsPath = storePath;
    options.dataDir = LS_SOURCE_DATA_DIR;

    std::vector<std::string> errors;
    std::vector<Sample> curve;
    {
        Engine engine(options);
        std::string error;
        ASSERT_TRUE(engine.Start(error)) << error;
        engine.scene().log().SetSink([&](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error && errors.size() < 20) errors.push_back(line);
        });
        SoakPlayer player(options.dt, restartEvery, 17);
        const int64_t frames = static_cast<int64_t>(minutes * 60.0 / options.dt);
        int sampledLevel = 0;
        double nextPrint = 0.0;
        for (int64_t f = 0; f < frames; ++f) {
            ASSERT_TRUE(engine.Tick(player)) << engine.error();
            // One sample per level, a second after it is loaded: the same moment of each match,
            // before the outbreak's size starts to differ from level to level.
            const double t = static_cast<double>(f + 1) * options.dt;
            const int level = player.levelsPlayed();
            if (level > sampledLevel && std::fmod(t, restartEvery) >= 1.0) {
                sampledLevel = level;
                curve.push_back({level, t / 60.0, HeapInUse(), ResidentBytes()});
            }
            if (t >= nextPrint) {
                nextPrint += 600.0;
                std::printf("soak: minute %5.1f  level %3d  heap %8.1f MB  resident %8.1f MB\n", t / 60.0, level,
                            static_cast<double>(HeapInUse()) / 1e6, static_cast<double>(ResidentBytes()) / 1e6);
                std::fflush(stdout);
            }
        }
        std::printf("soak: minute %5.1f  level %3d  heap %8.1f MB  resident %8.1f MB (end)\n", minutes,
                    player.levelsPlayed(), static_cast<double>(HeapInUse()) / 1e6,
                    static_cast<double>(ResidentBytes()) / 1e6);
        std::string placed;
        for (size_t k = 0; k < player.placed().size(); ++k) {
            placed += " " + std::to_string(player.placed()[k]);
            EXPECT_GT(player.placed()[k], 0) << "roster entry " << k << " was never placed";
        }
        std::printf("soak: placements per roster entry:%s\n", placed.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    for (const Sample& s : curve)
        std::printf("soak: level %3d at minute %5.1f  heap %8.1f MB  resident %8.1f MB\n", s.level, s.minute,
                    static_cast<double>(s.heap) / 1e6, static_cast<double>(s.resident) / 1e6);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_GE(curve.size(), 4u);
    // Level 1's heap is the baseline after the first restart (the first level also fills caches
    // that live for the run: clips, meshes, interned names). Cities differ from level to level, so
    // the heap at the same moment swings; a leak shows as a rise that the swing does not undo.
    const size_t baseline = std::max(curve[1].heap, curve[2].heap);
    const size_t last = std::min(curve[curve.size() - 1].heap, curve[curve.size() - 2].heap);
    const double growth = (static_cast<double>(last) - static_cast<double>(baseline)) / 1e6;
    std::printf("soak: heap change from the second level to the last: %+.2f MB over %zu levels\n", growth,
                curve.size() - 2);
    EXPECT_LT(growth, 4.0);
}

}  // namespace
}  // namespace ls::test
