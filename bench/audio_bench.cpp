#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/audio/AudioMixer.h"
#include "runtime/audio/ClipLibrary.h"
#include "runtime/audio/ClipSynth.h"

namespace ls {
namespace {

// Start-up cost: every clip the game uses, synthesized from nothing.
void BM_SynthesizeAllClips(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        ClipLibrary library;
        benchmark::DoNotOptimize(library.clips().data());
        seconds = 0.0;
        for (const AudioClip& clip : library.clips()) seconds += clip.lengthSeconds();
    }
    state.counters["audio_s"] = seconds;
}
// The machines we measure on are shared; with --benchmark_repetitions the fastest run is the
// one least disturbed by neighbours.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// Each clip on its own, to see which recipe the start-up time goes to.
void BM_SynthesizeClip(benchmark::State& state) {
    const std::string& name = ClipSynth::Names()[static_cast<size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) {
        auto clip = ClipSynth::Make(name);
        benchmark::DoNotOptimize(clip->samples().data());
    }
}
BENCHMARK(BM_SynthesizeClip)->DenseRange(0, static_cast<int>(ClipSynth::Names().size()) - 1)
    ->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// One 60 fps frame of audio (735 frames) with N voices sounding: a mix of looped beds, music,
// machines and overlapping one-shots, each at its own position in its clip.
void BM_MixFrame(benchmark::State& state) {
    static const ClipLibrary library;
    const char* names[] = {"gunshot", "sniper_shot", "zombie_bite", "zombie_groan",
                           "rotor_loop", "engine_loop", "ambient_city_day", "music_match"};
    const int voices = static_cast<int>(state.range(0));
    AudioMixer mixer(voices);
    std::vector<float> buffer(2 * 735);
    for (int k = 0; k < voices; ++k) {
        // Looped so the count stays steady; staggered so they do not all read the same sample.
        mixer.Play(library.Find(names[k % 8]), 0.3f, true);
        mixer.Mix(buffer.data(), 37);
    }
    for (auto _ : state) {
        mixer.Mix(buffer.data(), 735);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["voices"] = mixer.activeVoices();
    state.SetItemsProcessed(state.iterations() * 735 * voices);
}
BENCHMARK(BM_MixFrame)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace ls

BENCHMARK_MAIN();
