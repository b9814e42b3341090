// Level ready: read the generator and its chunk templates, grow the roads, create every chunk,
// civilian and spawner, build the walkable mesh. One city per iteration, from the shipped data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "match/GameController.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/data/DataLoader.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/MaterialLibrary.h"
#include "runtime/scene/Scene.h"
#include "world/GameMapGenerator.h"

#if __has_include("runtime/navigation/NavigationSystem.h")
#include "runtime/navigation/NavigationSystem.h"
#define LS_BENCH_HAS_NAVIGATION 1
#else
#define LS_BENCH_HAS_NAVIGATION 0
#endif

namespace ls {
namespace {

// A level holding a match controller and the shipped generator, resized.
std::string CityLevel(const DataFolder& folder, int size, int humans, int walks, int chunkSet) {
    std::string text, why;
    if (!folder.Read("levels/world-objects.json", text, why)) throw std::runtime_error(why);
    const Json world = Json::parse(text);
    Json generator;
    for (const Json& o : world["objects"])
        for (const Json& c : o.value("components", Json::array()))
            if (c.value("class", "") == "GameMapGenerator") generator = c;
    if (generator.is_null()) throw std::runtime_error("levels/world-objects.json has no GameMapGenerator");
    // Debug mode: the level's own numbers, whatever a store would say.
    generator["debugMode"] = true;
    generator["map"]["width"] = size;
    generator["map"]["height"] = size;
    generator["humansValue"] = humans;
    generator["mapRoadIterations"] = walks;
    generator["currentChunkSet"] = chunkSet;
    Json level = {{"objects", Json::array({{{"name", "GameController"}, {"components", Json::array({{{"class", "GameController"}}})}},
                                           {{"name", "MapGenerator"}, {"components", Json::array({generator})}}})}};
    return level.dump();
}

void LevelReady(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int humans = static_cast<int>(state.range(1));
    const int chunkSet = static_cast<int>(state.range(2));
    // About as many walks as the menu's densest setting gives for a map of this size.
    const int walks = size < 20 ? 8 : size * 3 / 5;
    const DataFolder folder(LS_SOURCE_DATA_DIR);
    const std::string level = CityLevel(folder, size, humans, walks, chunkSet);
    uint64_t seed = 1;
    double objects = 0, civilians = 0, navMs = 0, unloadMs = 0;
    for (auto _ : state) {
        // The game installs its systems once at start-up, so the audio's clip synthesis is not
        // part of a level's wait; the population's templates name those clips and materials.
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        scene->log().SetSink([](LogLevel, const std::string&) {});
        scene->random().Seed(seed++);
        scene->AddSystem(std::make_unique<AudioSystem>(*scene));
        MaterialLibrary::Of(*scene);
        state.ResumeTiming();
        {
            DataLoader loader(*scene, folder);
            loader.LoadLevelList();
            loader.LoadLevelText("bench.json", level);
            PhysicsWorld::Of(*scene).SyncTransforms();  // the static world as the first ray sees it
        }
        state.PauseTiming();
        const GameMapGenerator* gen = scene->FindFirst<GameMapGenerator>();
        if (!gen || !gen->map.chunkIsPlaced.size()) state.SkipWithError("no city was built");
        objects += static_cast<double>(scene->objectCount());
        civilians += static_cast<double>(scene->FindWithTag("Human").size());
#if LS_BENCH_HAS_NAVIGATION
        navMs += NavigationSystem::Of(*scene).lastBuildMilliseconds();
#endif
        // Not part of the goal, but a player waits for it when he restarts or leaves the level.
        const auto unloadStart = std::chrono::steady_clock::now();
        scene.reset();
        unloadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - unloadStart).count();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = objects / n;
    state.counters["civilians"] = civilians / n;
    state.counters["navmesh_ms"] = navMs / n;
    state.counters["unload_ms"] = unloadMs / n;
    state.counters["cells"] = static_cast<double>(size) * size;
}

// Map sizes with the civilian counts the menu offers; the city set (0) has the most objects per
// chunk, the nature sets are shown at the largest size.
BENCHMARK(LevelReady)
    ->ArgNames({"size", "humans", "set"})
    ->Args({12, 100, 0})
    ->Args({12, 1000, 0})
    ->Args({12, 5000, 0})
    ->Args({40, 100, 0})
    ->Args({40, 1000, 0})
    ->Args({40, 5000, 0})
    ->Args({100, 100, 0})
    ->Args({100, 1000, 0})
    ->Args({100, 5000, 0})
    ->Args({100, 5000, 1})
    ->Args({100, 5000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace ls

BENCHMARK_MAIN();
