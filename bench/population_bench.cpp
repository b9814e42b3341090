// A whole headless frame (every behaviour, physics with the sensing volumes, the crowd) during an
// outbreak on a 40 x 40 city, with 1,000, 5,000 and 20,000 civilians and zombies alive together,
// half of each. Everything runs on one thread, as the frame budget is meant for one core.
// Mixed on the same streets, the civilians are nearly all caught within the two seconds before
// the timing starts, so that run measures a city of zombies; a second run starts the zombies in
// the southern third of the streets, so the timed frames are the outbreak spreading: civilians
// fleeing, zombies chasing and the infected turning.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "BenchOutbreak.h"

namespace {

using namespace ls;
using namespace ls::bench;

void Run(benchmark::State& state, bool apart) {
    BenchOutbreak::Options options;
    options.name = "ls-population-bench";
    options.total = static_cast<int>(state.range(0));
    options.apart = apart;
    BenchOutbreak outbreak(options);
    outbreak.Start();
    // Past the first frames, in which every agent asks for its first path at once.
    for (int i = 0; i < 120; ++i) outbreak.Frame();
    const size_t humansBefore = outbreak.humans();
    outbreak.nav().ResetPathWait();
    double worst = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        outbreak.Frame();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["worst_frame_ms"] = worst;
    // A crowd that asks for paths faster than they are served leaves agents waiting: the frame
    // time alone would not show it.
    state.counters["path_wait_max_s"] = outbreak.nav().maxPathWait();
    state.counters["paths_pending"] = static_cast<double>(outbreak.nav().pendingPaths());
    state.counters["humans_start"] = static_cast<double>(humansBefore);
    state.counters["humans_end"] = static_cast<double>(outbreak.humans());
    state.counters["zombies_end"] = static_cast<double>(outbreak.zombies());
    state.counters["road_cells"] = outbreak.roadCells();
    state.counters["errors"] = outbreak.errors;
}
void BM_OutbreakFrame(benchmark::State& state) { Run(state, false); }
void BM_OutbreakSpreading(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_OutbreakFrame)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakFrame)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakFrame)->Arg(20000)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakSpreading)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakSpreading)->Arg(5000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutbreakSpreading)->Arg(20000)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
