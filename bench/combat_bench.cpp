// A firefight: 200 soldiers, 20 snipers on roofs, 5 armoured vehicles and 5 hazard squads against
// an outbreak of 5,000 civilians and zombies (half of each) on a 40 x 40 city, next to the same
// outbreak with no unit placed. The whole headless frame (every behaviour, physics with the
// sensing volumes, the crowd) on one thread, as the frame budget is meant for one core.
// The units go onto random road cells (the snipers onto random roofs) before the start, the
// squads just after it, as a player places them. Mixed on the same streets, the civilians and
// the soldiers (who are "human" to a zombie's bite) are nearly all caught within the two seconds
// before the timing starts; the second arrangement starts the zombies in the southern third of
// the streets and everyone else in the north, so the timed frames are a front line: zombies
// walking into the units' fire while the outbreak spreads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchOutbreak.h"
#include "combat/UnitHazard.h"
#include "combat/UnitSniper.h"

namespace {

using namespace ls;
using namespace ls::bench;

void Run(benchmark::State& state, const Force& force, bool apart) {
    BenchOutbreak::Options options;
    options.name = "ls-combat-bench";
    options.total = static_cast<int>(state.range(0));
    options.apart = apart;
    options.force = force;
    options.audioSource = true;
    BenchOutbreak fight(options);
    fight.Start();
    // Past the first frames, in which every agent asks for its first path at once.
    for (int i = 0; i < 120; ++i) fight.Frame();
    const size_t zombiesBefore = fight.zombies();
    const int killedBefore = fight.game->ZombiesKilled;
    fight.nav().ResetPathWait();
    std::vector<double> frames, cpu;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = ThreadMs();
        fight.Frame();
        cpu.push_back(ThreadMs() - cpuBegin);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    state.counters["worst_frame_ms"] = frames.back();
    state.counters["median_cpu_ms"] = cpu[cpu.size() / 2];
    state.counters["worst_cpu_ms"] = cpu.back();
    state.counters["path_wait_max_s"] = fight.nav().maxPathWait();
    state.counters["zombies_start"] = static_cast<double>(zombiesBefore);
    state.counters["zombies_end"] = static_cast<double>(fight.zombies());
    state.counters["humans_end"] = static_cast<double>(fight.humans());
    state.counters["killed_timed"] = fight.game->ZombiesKilled - killedBefore;
    state.counters["killed_total"] = fight.game->ZombiesKilled;
    state.counters["humans_shot"] = fight.game->HumanKilled;
    state.counters["soldiers"] = static_cast<double>(fight.soldiers());
    state.counters["snipers"] = static_cast<double>(fight.scene.FindAll<UnitSniper>().size());
    state.counters["hazards"] = static_cast<double>(fight.scene.FindAll<UnitHazard>().size());
    state.counters["errors"] = fight.errors;
}

const Force kFirefight{200, 20, 5, 5};
void BM_OutbreakWithoutUnits(benchmark::State& state) { Run(state, Force{}, false); }
void BM_Firefight(benchmark::State& state) { Run(state, kFirefight, false); }
void BM_FrontWithoutUnits(benchmark::State& state) { Run(state, Force{}, true); }
void BM_FrontFirefight(benchmark::State& state) { Run(state, kFirefight, true); }
BENCHMARK(BM_OutbreakWithoutUnits)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Firefight)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontWithoutUnits)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontFirefight)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
// Each kind alone on the front line, to see which one the cost on top comes from.
void BM_FrontSoldiersOnly(benchmark::State& state) { Run(state, Force{200, 0, 0, 0}, true); }
void BM_FrontSnipersOnly(benchmark::State& state) { Run(state, Force{0, 20, 0, 0}, true); }
void BM_FrontVehiclesOnly(benchmark::State& state) { Run(state, Force{0, 0, 5, 0}, true); }
void BM_FrontSquadsOnly(benchmark::State& state) { Run(state, Force{0, 0, 0, 5}, true); }
BENCHMARK(BM_FrontSoldiersOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontSnipersOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontVehiclesOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontSquadsOnly)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
