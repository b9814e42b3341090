// The walkable mesh and the crowd at a match's sizes, on a city laid out like the generated
// ones: 10-unit cells, two streets of every three, blocks of pavement with two buildings each
// (walkable roofs, solid footprints) leaving gaps of about 2 units between neighbouring blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

#include <DetourAlloc.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/navigation/CrowdGrid.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavigationSystem.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/scene/Scene.h"

// Every heap allocation of the program is counted, and the bytes held, so a benchmark can show
// what its frames allocate and what its agents keep.
namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<int64_t> gHeldBytes{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) {
        gHeldBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
// Not inlined: GCC would then pair a `delete` it sees with a `new` it does not and warn.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p) gHeldBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// Detour's allocations (the crowds' agent slots and corridors, the queries) are held bytes too.
namespace {
void* CountedDetourAlloc(size_t size, dtAllocHint) {
    void* p = std::malloc(size ? size : 1);
    if (p) gHeldBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void CountedDetourFree(void* p) {
    if (p) gHeldBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
const bool gDetourCounted = (dtAllocSetCustom(CountedDetourAlloc, CountedDetourFree), true);
}  // namespace

namespace ls {
namespace {

constexpr float kCell = 10.0f;

struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1u << 24);
    }
};

int AllCores() { return WorkerPool::AvailableCores(); }

void Surface(Scene& scene, const Vec3& pos, const Vec3& size, bool walkable) {
    GameObject* o = scene.CreateObject("surface");
    o->SetPosition(pos);
    auto* s = o->AddComponent<WalkableSurface>();
    s->size = size;
    s->walkable = walkable;
}

// The surfaces of a `cells` x `cells` city with its lower corner at the origin.
void BuildCity(Scene& scene, int cells) {
    Scene::Construction scope(scene);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const Vec3 c((static_cast<float>(x) + 0.5f) * kCell, 0.0f, (static_cast<float>(z) + 0.5f) * kCell);
            if (x % 3 == 0 || z % 3 == 0) {
                Surface(scene, c + Vec3(0, -0.1f, 0), {kCell, 0.2f, kCell}, true);
                continue;
            }
            Surface(scene, c + Vec3(0, 0.05f, 0), {kCell, 0.2f, kCell}, true);
            for (float dz : {1.6f, -2.0f}) {
                Surface(scene, c + Vec3(0, 4.25f, dz), {7.4f, 8.6f, 3.9f}, false);
                Surface(scene, c + Vec3(0, 9.05f, dz), {6.2f, 0.2f, 2.7f}, true);
            }
        }
}

void BM_NavMeshBuild(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    const int threads = state.range(1) ? AllCores() : 1;
    Scene scene;
    scene.log().SetSink([](LogLevel, const std::string&) {});
    BuildCity(scene, cells);
    NavigationSystem& nav = NavigationSystem::Of(scene);
    nav.settings().buildThreads = threads;
    // This city repeats one block, so nearly every tile is a copy; a generated city repeats
    // far less, and the run without reuse shows what building every tile costs.
    nav.settings().mesh.reuseIdenticalTiles = state.range(2) != 0;
    for (auto _ : state) {
        if (!nav.BuildNavMesh()) state.SkipWithError("no mesh");
    }
    state.counters["tiles"] = nav.tileCount();
    state.counters["built"] = nav.tilesBuilt();
    NavigationSystem::DebugPolygons polys;
    nav.CollectDebugPolygons(polys);
    state.counters["polygons"] = static_cast<double>(polys.starts.size() - 1);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_NavMeshBuild)
    ->ArgsProduct({{40, 100}, {1, 0}, {1, 0}})
    ->ArgNames({"cells", "allcores", "reuse"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// N agents on a 40 x 40 city walking to random street points, a new one whenever they arrive;
// every frame is one crowd update (paths, steering, moving the objects). The frames of the
// first second, when all N ask for their first path at once, are part of the run.
void BM_CrowdUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int cells = 40;
    const float side = static_cast<float>(cells) * kCell;
    Scene scene;
    scene.log().SetSink([](LogLevel, const std::string&) {});
    BuildCity(scene, cells);
    NavigationSystem& nav = NavigationSystem::Of(scene);
    if (!nav.BuildNavMesh()) {
        state.SkipWithError("no mesh");
        return;
    }
    Lcg rng{77};
    auto streetPoint = [&] {
        // Streets run along every third row and column of cells.
        const float along = rng.Next() * side;
        const float across = (static_cast<float>(static_cast<int>(rng.Next() * (cells / 3 + 1)) * 3) + 0.5f) * kCell;
        return rng.Next() < 0.5f ? Vec3(along, 0, across) : Vec3(across, 0, along);
    };
    std::vector<NavMeshAgent*> agents;
    {
        Scene::Construction scope(scene);
        for (int i = 0; i < n; ++i) {
            GameObject* o = scene.CreateObject("agent");
            o->SetPosition(streetPoint());
            agents.push_back(o->AddComponent<NavMeshAgent>());
        }
    }
    for (NavMeshAgent* a : agents) a->SetDestination(streetPoint());
    nav.ResetPathWait();
    double worst = 0.0;
    int64_t retargets = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.RunFrame(1.0f / 30.0f);
        scene.EndFrame();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        for (NavMeshAgent* a : agents)
            if (!a->hasPath() && !a->pathPending()) {
                a->SetDestination(streetPoint());
                ++retargets;
            }
        state.ResumeTiming();
    }
    state.counters["agents"] = n;
    state.counters["worst_frame_ms"] = worst;
    state.counters["max_path_wait_s"] = nav.maxPathWait();
    state.counters["new_destinations"] = static_cast<double>(retargets);
}
BENCHMARK(BM_CrowdUpdate)->Arg(500)->Arg(2000)->Arg(10000)->ArgName("agents")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// An outbreak's crowd without the rest of the game: half the agents walk like civilians to
// random street points, the other half shamble like zombies ("NoObstacleAvoidance", 1.4 to 2.3
// units a second) after one civilian each, asking again once their civilian has moved a tenth
// of the way still to go. Every frame is one navigation step; paths and the crowd's step on one
// thread or on every core.
void BM_OutbreakCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int threads = state.range(1) ? AllCores() : 1;
    const int cells = 40;
    const float side = static_cast<float>(cells) * kCell;
    Scene scene;
    scene.log().SetSink([](LogLevel, const std::string&) {});
    BuildCity(scene, cells);
    NavigationSystem& nav = NavigationSystem::Of(scene);
    nav.settings().pathThreads = threads;
    if (!nav.BuildNavMesh()) {
        state.SkipWithError("no mesh");
        return;
    }
    Lcg rng{2026};
    auto streetPoint = [&] {
        const float along = rng.Next() * side;
        const float across = (static_cast<float>(static_cast<int>(rng.Next() * (cells / 3 + 1)) * 3) + 0.5f) * kCell;
        return rng.Next() < 0.5f ? Vec3(along, 0, across) : Vec3(across, 0, along);
    };
    // Everything the agents keep: their objects and components, the crowds' slots (with room
    // to grow) and corridors, the queue.
    const int64_t heldBefore = gHeldBytes.load();
    std::vector<NavMeshAgent*> civilians, zombies;
    {
        Scene::Construction scope(scene);
        for (int i = 0; i < n; ++i) {
            GameObject* o = scene.CreateObject(i % 2 ? "zombie" : "civilian");
            o->SetPosition(streetPoint());
            NavMeshAgent* a = o->AddComponent<NavMeshAgent>();
            if (i % 2) {
                a->obstacleAvoidanceType = ObstacleAvoidanceType::NoObstacleAvoidance;
                a->SetSpeed(1.4f + 0.9f * rng.Next());
                zombies.push_back(a);
            } else {
                civilians.push_back(a);
            }
        }
    }
    std::vector<Vec3> asked(zombies.size());
    auto chase = [&] {
        for (size_t i = 0; i < zombies.size(); ++i) {
            const Vec3 goal = civilians[i % civilians.size()]->gameObject().position();
            const float d = glm::distance(zombies[i]->gameObject().position(), goal);
            if (glm::distance(goal, asked[i]) > std::max(0.05f, 0.1f * d)) {
                zombies[i]->SetDestination(goal);
                asked[i] = goal;
            }
        }
        for (NavMeshAgent* a : civilians)
            if (!a->hasPath() && !a->pathPending()) a->SetDestination(streetPoint());
    };
    // Past the first second, in which every agent asks for its first path at once.
    for (int i = 0; i < 60; ++i) {
        chase();
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
    }
    nav.ResetPathWait();
    const double heldPerAgent = static_cast<double>(gHeldBytes.load() - heldBefore) / n;
    double worst = 0.0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chase();
        state.ResumeTiming();
        const uint64_t before = gAllocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        allocations += gAllocations.load() - before;
    }
    state.counters["agents"] = n;
    state.counters["held_bytes_per_agent"] = heldPerAgent;
    state.counters["crowd_bytes_per_agent"] = static_cast<double>(nav.crowdBytesPerAgent());
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["worst_frame_ms"] = worst;
    state.counters["max_path_wait_s"] = nav.maxPathWait();
}
BENCHMARK(BM_OutbreakCrowd)
    ->ArgsProduct({{1000, 5000, 20000}, {0, 1}})
    ->ArgNames({"agents", "allcores"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

// The crowd's neighbour search alone: N agents along a street 20 units wide, packed at one per
// square unit (a front line) or spread at one per 20, half looking 1.2 units round them (the
// horde, which only pushes) and half 3.2 (those that steer), six neighbours each; one iteration
// is one search per agent.
void BM_CrowdNeighbours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const float areaPerAgent = static_cast<float>(state.range(1));
    Lcg rng{5};
    std::vector<float> pos;
    for (int i = 0; i < n; ++i)
        pos.insert(pos.end(), {rng.Next() * 20.0f, 0.1f * rng.Next(), rng.Next() * static_cast<float>(n) * areaPerAgent / 20.0f});
    CrowdGrid grid;
    grid.Build(static_cast<size_t>(n), pos.data(), [](size_t) { return 0.9f; });
    int found[CrowdGrid::kMaxFound];
    int64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            total += grid.Nearest(&pos[static_cast<size_t>(i) * 3], i % 2 ? 1.2f : 3.2f, 0.9f, i, 6, found);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found_per_search"] = static_cast<double>(total) / static_cast<double>(state.iterations() * n);
    state.counters["ns_per_search"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdNeighbours)->ArgsProduct({{20000}, {1, 20}})->ArgNames({"agents", "area_per_agent"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ls

BENCHMARK_MAIN();
