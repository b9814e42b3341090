// Explosives and air support, headless, on one thread.
//   BM_ExplosionAmongUnits: one blast of the shipped explosion template in a crowd of 2,000
//     zombies and civilians standing on open ground (about 0.55 a square unit, so a blast kills a
//     few dozen): only the blast's own work is timed (the sphere query, the counting and the
//     "DestroyObject" messages with the victims' handlers), the crowd is refilled between blasts.
//   BM_BarrageOverOutbreak: the outbreak of bench/population_bench.cpp (a 40 x 40 city, 5,000
//     civilians and zombies mixed on its streets) run twice from the same seed, once as it is and
//     once with an artillery barrage of 40 shells called onto the middle of the city, in frames of
//     one physics step each. A shell does its work in the frame after it lands; each such frame
//     is compared with the frames around it in the run without the barrage (which drifts apart
//     from the barrage's run after the first kill) and with the barrage run's own frames nearby
//     that no shell touched (which cancels the machine's load and the outbreak's own course).
//     The second argument 0 makes the shells blasts of radius 0: the barrage's own work alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchOutbreak.h"
#include "runtime/physics/BoxCollider.h"
#include "support/AirSupportUnit.h"
#include "support/Explosion.h"

namespace {

using namespace ls;
using namespace ls::bench;

void BM_ExplosionAmongUnits(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    constexpr float kHalf = 30.0f;  // the crowd's square
    BenchOutbreak::Options options;
    options.name = "ls-support-bench-blast";
    options.city = false;
    BenchOutbreak level(options);
    Scene& scene = level.scene;
    const TemplateRef civilian = level.Load("templates/population/Civilian.json");
    const TemplateRef zombie = level.Load("templates/population/Zombie.json");
    const TemplateRef explosion = level.Load("templates/support/Explosion.json");
    {
        Scene::Construction scope(scene);
        GameObject* ground = scene.CreateObject("Ground");
        ground->SetPosition(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    }
    Random& r = scene.random();
    auto refill = [&] {
        Scene::Construction scope(scene);
        size_t humans = level.units->Humans.size(), zombies = level.units->Zombies.size();
        while (static_cast<int>(humans + zombies) < total) {
            const bool human = humans <= zombies;
            const Vec3 p(r.Range(-kHalf, kHalf), 0.0f, r.Range(-kHalf, kHalf));
            scene.Instantiate(human ? civilian : zombie, p, math::Euler(0.0f, r.Range(0.0f, 360.0f), 0.0f));
            (human ? humans : zombies)++;
        }
    };
    refill();
    level.Frame();  // the units start and enter the live lists
    level.game->StartGame();
    int killed = 0, blasts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The lists hold exactly the crowd that is standing: refill what the last blast took.
        refill();
        level.Frame();
        PhysicsWorld::Of(scene).SyncTransforms();
        const Vec3 at(r.Range(-kHalf + 5, kHalf - 5), 0.0f, r.Range(-kHalf + 5, kHalf - 5));
        GameObject* e = scene.Instantiate(explosion, at, math::Identity());
        Explosion* blast = e->GetComponent<Explosion>();
        const int before = level.game->ZombiesKilled + level.game->HumanKilled;
        state.ResumeTiming();
        blast->Start();
        state.PauseTiming();
        killed += level.game->ZombiesKilled + level.game->HumanKilled - before;
        ++blasts;
        scene.Destroy(e);  // its creation step has been run by hand
        state.ResumeTiming();
    }
    state.counters["killed_per_blast"] = static_cast<double>(killed) / std::max(1, blasts);
    state.counters["colliders"] = static_cast<double>(PhysicsWorld::Of(scene).colliderCount());
    state.counters["errors"] = level.errors;
}
BENCHMARK(BM_ExplosionAmongUnits)->Arg(2000)->Iterations(400)->Unit(benchmark::kMicrosecond);

// Frame times of `frames` frames of the outbreak after its first two seconds; with `shells` > 0
// an artillery barrage of that many shells is called at the start of the timed frames, and
// `shellFrames` gets the frames in which a shell did its work.
// Frames of exactly one physics step each: at 1/60 s a frame has none, one or two steps, which
// alone moves its time by several milliseconds and would hide what a shell adds.
constexpr float kStep = 0.02f;

std::vector<double> OutbreakFrames(int total, int frames, int shells, std::vector<int>* shellFrames, int* errors,
                                   int* kills, int* pathBurst, bool harmless = false) {
    BenchOutbreak::Options options;
    options.name = "ls-support-bench-outbreak";
    options.total = total;
    BenchOutbreak o(options);
    o.game->StartGame();
    for (int i = 0; i < 100; ++i) o.scene.RunFrame(kStep), o.scene.EndFrame();
    AirSupportUnit* barrage = nullptr;
    if (shells > 0) {
        const TemplateRef artillery = o.Load("templates/support/Artillery.json");
        GameObject* placed = o.scene.Instantiate(artillery, o.NearestRoadToOrigin(), math::Identity());
        barrage = placed->GetComponent<AirSupportUnit>();
        barrage->maxAmount = shells;
        if (harmless) {
            Explosion* blast = barrage->explosionPrefab.ptr->root()->GetComponent<Explosion>();
            blast->KillRadiusMin = blast->KillRadiusMax = 0.0f;
        }
    }
    const int killsBefore = o.game->ZombiesKilled + o.game->HumanKilled;
    std::vector<double> times;
    int landed = 0;
    for (int i = 0; i < frames; ++i) {
        const double begin = ThreadMs();
        o.scene.RunFrame(kStep);
        o.scene.EndFrame();
        times.push_back(ThreadMs() - begin);
        *pathBurst = std::max(*pathBurst, static_cast<int>(o.nav().pendingPaths()));
        // Landed in frame i: the blast's creation step runs in frame i + 1.
        if (barrage && barrage->amount > landed) {
            landed = barrage->amount;
            if (shellFrames) shellFrames->push_back(i + 1);
        }
    }
    if (errors) *errors = o.errors;
    if (kills) *kills = o.game->ZombiesKilled + o.game->HumanKilled - killsBefore;
    return times;
}

// How much longer each shell's frame is than the frames around it: against the run without the
// barrage (the same outbreak, which drifts apart from the barrage's run after the first shell)
// and against the same run's own frames within half a second that did no shell's work (the
// machine's load and the outbreak's own course cancel out).
struct Excess {
    std::vector<double> vsBase, vsOwn;
};
Excess ShellExcess(const std::vector<double>& base, const std::vector<double>& with, const std::vector<int>& shellFrames) {
    Excess out;
    const int n = static_cast<int>(with.size());
    auto isShell = [&](int f) {
        return std::any_of(shellFrames.begin(), shellFrames.end(), [&](int s) { return std::abs(s - f) <= 1; });
    };
    for (int f : shellFrames) {
        if (f >= n) continue;
        const int lo = std::max(0, f - 25), hi = std::min(n, f + 26);
        std::vector<double> own;
        for (int i = lo; i < hi; ++i)
            if (!isShell(i)) own.push_back(with[static_cast<size_t>(i)]);
        const double t = with[static_cast<size_t>(f)];
        out.vsBase.push_back(t - Median(std::vector<double>(base.begin() + lo, base.begin() + hi)));
        out.vsOwn.push_back(t - Median(own));
    }
    return out;
}


// Arguments: the outbreak's size, and whether the shells kill (1) or are blasts of radius 0 (0),
// which leaves only the barrage's own work: the rays, the explosion objects and their effects.
void BM_BarrageOverOutbreak(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const bool lethal = state.range(1) != 0;
    // Four seconds to the first shell, then one every quarter second, and the smoke after.
    constexpr int kFrames = 50 * 16;
    constexpr int kShells = 40;
    for (auto _ : state) {
        int errorsA = 0, errorsB = 0, kills = 0, burstA = 0, burstB = 0;
        std::vector<int> shellFrames;
        const std::vector<double> base = OutbreakFrames(total, kFrames, 0, nullptr, &errorsA, nullptr, &burstA);
        const std::vector<double> with = OutbreakFrames(total, kFrames, kShells, &shellFrames, &errorsB, &kills, &burstB, !lethal);
        const Excess e = ShellExcess(base, with, shellFrames);
        state.counters["shells"] = static_cast<double>(shellFrames.size());
        state.counters["kills"] = kills;
        state.counters["base_median_ms"] = Median(base);
        state.counters["base_worst_ms"] = Worst(base);
        state.counters["barrage_median_ms"] = Median(with);
        state.counters["barrage_worst_ms"] = Worst(with);
        state.counters["excess_vs_base_median_ms"] = Median(e.vsBase);
        state.counters["excess_vs_base_worst_ms"] = Worst(e.vsBase);
        state.counters["excess_vs_own_median_ms"] = Median(e.vsOwn);
        state.counters["excess_vs_own_p90_ms"] = Quantile(e.vsOwn, 0.9);
        state.counters["excess_vs_own_worst_ms"] = Worst(e.vsOwn);
        // Paths waiting at a frame's end: a horde whose civilian is killed looks for new ones at once.
        state.counters["paths_queued_max_base"] = burstA;
        state.counters["paths_queued_max_barrage"] = burstB;
        state.counters["errors"] = errorsA + errorsB;
    }
}
BENCHMARK(BM_BarrageOverOutbreak)->Args({5000, 1})->Args({5000, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
