// Costs of the engine core: instantiation, per-frame hook dispatch, named messages, and whether
// a steady frame allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

// This file replaces the global operator new and delete with malloc and free, which g++ reads as a
// mismatch wherever it inlines a delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Counts every heap allocation of the process, so a benchmark can say how many a frame makes.
std::atomic<long> gAllocations{0};

}  // namespace

// Counts before trying malloc, so a failed request is counted too. A zero size becomes 1 because
// malloc(0) may return null, which here would end in bad_alloc. The library's default operator
// new[] calls this one, so plain array allocations are counted as well.
void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

// Both hooks are overridden with empty bodies, so a timed frame measures reaching them and not
// work done inside them.
class EmptyHooks : public ls::Behaviour {
public:
    int32_t value = 0;
    void Update() override {}
    void FixedUpdate() override {}
};

class Receiver : public ls::Behaviour {
public:
    int32_t hits = 0;
    void Hit(ls::GameObject*) { ++hits; }
};

class Part : public ls::Behaviour {
public:
    ls::ObjectRef sibling;
    float speed = 1.0f;
};

}  // namespace bench

using bench::EmptyHooks;
using bench::Part;
using bench::Receiver;
LS_CLASS(EmptyHooks) { c.Field("value", &EmptyHooks::value); }
LS_CLASS(Receiver) {
    c.Field("hits", &Receiver::hits);
    // The string has to match the one BM_NamedMessages interns, since the message carries that
    // name and no pointer to the method.
    c.Method<&Receiver::Hit>("Hit");
}
LS_CLASS(Part) {
    c.Field("sibling", &Part::sibling);
    c.Field("speed", &Part::speed);
}

namespace {

// Swaps the log sink for one that drops every message, which keeps log output out of the timings.
void Quiet(ls::Scene& s) { s.log().SetSink([](ls::LogLevel, const std::string&) {}); }

void BM_InstantiateThreeObjectTemplate(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Copies pile up in the scene they are made in, so each iteration starts from a fresh one,
        // built while the clock is stopped.
        auto scene = std::make_unique<ls::Scene>();
        ls::Scene& t = scene->templates();
        ls::GameObject* root = t.CreateObject("root");
        ls::GameObject* a = t.CreateObject("a", root);
        ls::GameObject* b = t.CreateObject("b", root);
        // The references stay inside the template: root points to a, and a to b.
        root->AddComponent<Part>()->sibling = a->ref();
        a->AddComponent<Part>()->sibling = b->ref();
        b->AddComponent<EmptyHooks>();
        ls::Template tpl("bench");
        tpl.SetRoot(root->ref());
        const ls::TemplateRef ref{&tpl};
        state.ResumeTiming();
        for (int i = 0; i < copies; ++i)
            benchmark::DoNotOptimize(scene->Instantiate(ref, ls::Vec3(float(i), 0, 0), ls::math::Identity()));
        state.PauseTiming();
        // Tears down the scene and its copies off the clock, while the template that ref points to
        // is still alive.
        scene.reset();
        state.ResumeTiming();
    }
    // Rate plus invert gives seconds per object: 10 iterations of 10,000 copies make 300,000
    // objects, so 0.6 s reads as 2 microseconds.
    state.counters["per_object"] = benchmark::Counter(3.0 * copies * state.iterations(),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateThreeObjectTemplate)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FrameOfEmptyHooks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ls::Scene scene;
    Quiet(scene);
    for (int i = 0; i < n; ++i) scene.CreateObject("o")->AddComponent<EmptyHooks>();
    // Runs three frames before counting, so that first-frame allocations don't show up in the
    // steady figure.
    for (int i = 0; i < 3; ++i) {
        scene.RunFrame(0.02f);
        scene.EndFrame();
    }
    long allocations = 0;
    for (auto _ : state) {
        // The counter is process-wide, so the difference includes allocations from any thread
        // during the frame.
        const long before = gAllocations.load();
        scene.RunFrame(0.02f);  // one physics step and one frame: two hooks per behaviour
        scene.EndFrame();
        allocations += gAllocations.load() - before;
    }
    state.counters["per_behaviour"] =
        benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // An average, so rare allocations show as a fraction: 5 over 100 frames reads 0.05.
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_FrameOfEmptyHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NamedMessages(benchmark::State& state) {
    ls::Scene scene;
    Quiet(scene);
    std::vector<ls::GameObject*> targets;
    for (int i = 0; i < 1000; ++i) {
        ls::GameObject* o = scene.CreateObject("target");
        // Part registers no Hit, so each target also holds a component that can't answer the
        // message.
        o->AddComponent<Part>();
        o->AddComponent<Receiver>();
        targets.push_back(o);
    }
    // Interned once, outside the timed loop, so the name lookup by string isn't part of the cost
    // per message.
    static const ls::NameId kHit = ls::Names::Intern("Hit");
    const ls::Value arg(targets[0]->ref());
    const int messages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The 1000 must equal the number of targets: message 1000 wraps to target 0.
        for (int i = 0; i < messages; ++i) scene.SendMessage(targets[static_cast<size_t>(i % 1000)], kHit, arg);
    }
    state.counters["per_message"] = benchmark::Counter(double(messages) * state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NamedMessages)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
