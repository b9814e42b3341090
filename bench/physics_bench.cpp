// The physics step and queries at the sizes a match reaches: N walking units, each a moving
// capsule carrying a radius-6 sensing sphere, in a 40 x 40-cell city (400 x 400 units) whose
// blocks are static boxes. The step's query phase runs on one thread or on every core.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/physics/WorkerPool.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

// The replaced operator new below takes its memory from malloc, so the matching free is right; the
// compiler sees the library's own new inlined at a call site and cannot tell.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Every heap allocation of the process, to tell whether a step allocates at all.
std::atomic<uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const size_t align = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(align, (std::max<size_t>(n, 1) + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace ls {

// Counts what its sensing sphere reports, as a unit's sensing relay would receive it.
class SenseCounter : public Behaviour {
public:
    uint64_t events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerStay(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
};
LS_CLASS(SenseCounter) {}

namespace {

constexpr float kCell = 10.0f;
constexpr float kStep = 0.02f;

// Small, seeded and the same everywhere.
struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1u << 24);
    }
};

int AllCores() { return WorkerPool::AvailableCores(); }

class City {
public:
    // A `cells` x `cells` city: every other cell in each direction a block of two static
    // buildings, the rest streets; `units` units spread over the whole of it, their sensing
    // spheres with a receiver when `listen`.
    City(int cells, int units, bool listen = true) : side_(static_cast<float>(cells) * kCell) {
        Scene::Construction scope(scene_);
        GameObject* ground = scene_.CreateObject("ground");
        ground->SetPosition({side_ * 0.5f, -0.1f, side_ * 0.5f});
        ground->AddComponent<BoxCollider>()->size = Vec3(side_, 0.2f, side_);
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                if (x % 2 == 0 || z % 2 == 0) continue;
                for (int k = 0; k < 2; ++k) {
                    GameObject* b = scene_.CreateObject("building");
                    b->SetPosition({(static_cast<float>(x) + 0.5f) * kCell, 4.0f, (static_cast<float>(z) + 0.25f + 0.5f * k) * kCell});
                    b->AddComponent<BoxCollider>()->size = Vec3(7.0f, 8.0f, 3.5f);
                }
            }
        Lcg rng{1234};
        for (int i = 0; i < units; ++i) {
            GameObject* u = scene_.CreateObject("unit");
            u->SetPosition({rng.Next() * side_, 0.9f, rng.Next() * side_});
            u->AddComponent<Rigidbody>();
            auto* body = u->AddComponent<CapsuleCollider>();
            body->radius = 0.4f;
            body->height = 1.8f;
            GameObject* sense = scene_.CreateObject("sense", u);
            auto* sphere = sense->AddComponent<SphereCollider>();
            sphere->radius = 6.0f;
            sphere->isTrigger = true;
            if (listen) sense->AddComponent<SenseCounter>();
            const float a = rng.Next() * 6.2831853f;
            units_.push_back({u, Vec3(std::cos(a), 0.0f, std::sin(a)) * 3.5f});
        }
    }

    Scene& scene() { return scene_; }
    uint64_t events() {
        uint64_t n = 0;
        for (SenseCounter* c : scene_.FindAll<SenseCounter>()) n += c->events;
        return n;
    }
    PhysicsWorld& world() { return PhysicsWorld::Of(scene_); }
    float side() const { return side_; }

    // One step's walk at 3.5 units per second, turning back at the city's edge.
    void Walk() {
        for (Unit& u : units_) {
            Vec3 p = u.object->position() + u.velocity * kStep;
            if (p.x < 0.0f || p.x > side_) u.velocity.x = -u.velocity.x;
            if (p.z < 0.0f || p.z > side_) u.velocity.z = -u.velocity.z;
            p = glm::clamp(p, Vec3(0.0f), Vec3(side_));
            p.y = 0.9f;
            u.object->SetPosition(p);
        }
    }

private:
    struct Unit {
        GameObject* object;
        Vec3 velocity;
    };
    Scene scene_;
    float side_;
    std::vector<Unit> units_;
};

void Step(benchmark::State& state, int cells, int units, int threads, bool listen = true) {
    City city(cells, units, listen);
    PhysicsWorld& world = city.world();
    world.SetQueryThreads(threads);
    world.PhysicsStep(city.scene());  // the first step reports every pair as new
    // A few steps for the working tables to reach their size, which later steps reuse.
    for (int i = 0; i < 16; ++i) {
        city.Walk();
        world.PhysicsStep(city.scene());
    }
    const uint64_t before = city.events();
    const uint64_t searchesBefore = world.pairSearches();
    uint64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        city.Walk();
        const uint64_t allocBefore = gAllocations.load();
        state.ResumeTiming();
        world.PhysicsStep(city.scene());
        allocs += gAllocations.load() - allocBefore;
    }
    state.counters["units"] = units;
    state.counters["threads"] = threads;
    state.counters["events_per_step"] = static_cast<double>(city.events() - before) / static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    // Steps that found every candidate pair anew rather than mending the standing ones.
    state.counters["pair_searches_per_step"] =
        static_cast<double>(world.pairSearches() - searchesBefore) / static_cast<double>(state.iterations());
    state.counters["bytes_per_unit"] = static_cast<double>(world.memoryBytes()) / units;
}

// A 40 x 40 city, N units: single-threaded and on every core.
void BM_PhysicsStep(benchmark::State& state) {
    Step(state, 40, static_cast<int>(state.range(0)), state.range(1) ? AllCores() : 1);
}
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{1000, 5000, 20000}, {0, 1}})
    ->ArgNames({"units", "threaded"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same without any behaviour to receive the sensing reports: the grid, the exact tests and
// the step-to-step diff alone, to tell them from the cost of delivering the reports.
void BM_PhysicsStepNoReceivers(benchmark::State& state) {
    Step(state, 40, static_cast<int>(state.range(0)), state.range(1) ? AllCores() : 1, false);
}
BENCHMARK(BM_PhysicsStepNoReceivers)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->ArgNames({"units", "threaded"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Constant density (5,000 units per 40 x 40 cells): the city grows with N, so the cost per
// unit shows whether the step stays linear.
void BM_PhysicsStepConstantDensity(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    const int cells = static_cast<int>(std::lround(40.0 * std::sqrt(units / 5000.0)));
    Step(state, cells, units, 1);
}
BENCHMARK(BM_PhysicsStepConstantDensity)->Arg(1250)->Arg(5000)->Arg(20000)->ArgName("units")->Unit(benchmark::kMillisecond);

// 1,000 rays from a camera 60 units up at the city's corner to random points of the ground, the
// way pointing at units would, with 5,000 units on the streets.
void BM_RaycastsFromTheCamera(benchmark::State& state) {
    City city(40, 5000);
    PhysicsWorld& world = city.world();
    world.SetQueryThreads(1);
    world.PhysicsStep(city.scene());
    Lcg rng{99};
    std::vector<Ray> rays;
    const Vec3 eye(city.side() * 0.5f, 60.0f, -40.0f);
    for (int i = 0; i < 1000; ++i) {
        const Vec3 at(rng.Next() * city.side(), 0.0f, rng.Next() * city.side());
        rays.push_back({eye, glm::normalize(at - eye)});
    }
    int64_t hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            RaycastHit hit;
            hits += world.Raycast(r, hit) ? 1 : 0;
        }
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * 1000);
}
BENCHMARK(BM_RaycastsFromTheCamera)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ls

BENCHMARK_MAIN();
