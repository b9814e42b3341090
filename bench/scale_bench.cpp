// The outbreak at the scale the game aims for: 20,000 civilians and zombies (half of each) on a
// 40 x 40 city with 300 units placed against them (250 soldiers and 15 vehicles on the streets,
// 20 snipers on roofs, 15 hazard squads), one whole headless frame at a time: every behaviour,
// physics with the sensing volumes, the crowd. The zombies start in the southern third of the
// streets and everyone else in the north, so the timed frames are a front line and the outbreak
// spreading, not a city of zombies. Run on one thread and on every core.
//   BM_ScaleFrame/agents/threaded: the frame-time distribution (median, 90th and 99th
//     percentile, worst), the cost per agent, and the heap allocations per frame.
//   BM_ScaleMinute: the same for a whole minute of play, for the worst frame against the median.
//   BM_MemoryPerAgent: resident memory after two seconds of play, 1,000 agents against 20,000,
//     and what the physics world's own tables hold.
//   BM_MemoryBreakdown: the same slope, taken apart: the scene's objects and components block by
//     block, the scene's lists, the physics tables, the C libraries' heap (the crowd), and what
//     the components hold of their own. The table goes to standard error.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <mutex>
#include <vector>

#include "BenchOutbreak.h"
#include "runtime/scene/ClassBuilder.h"

// The replaced operator new below takes its memory from malloc, so the matching free is right; the
// compiler sees the library's own new inlined at a call site and cannot tell.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Every heap allocation of the process, to tell whether a frame allocates at all, and the bytes
// that C++ allocations hold now (the C libraries, Detour among them, call malloc directly).
std::atomic<uint64_t> gAllocations{0};
std::atomic<int64_t> gLiveBytes{0};

// Where the frames' allocations come from (BM_FrameAllocations): while tracing, every allocation's
// call stack is counted. The tracer's own allocations are not traced.
std::atomic<bool> gTracing{false};
thread_local bool tInTracer = false;
std::mutex gTraceLock;
std::map<std::vector<void*>, uint64_t>* gStacks = nullptr;
// With BM_HeapByCaller: each live block's stack and size, dropped again when the block is freed.
struct LiveBlock {
    const std::vector<void*>* stack;
    size_t bytes;
};
std::map<void*, LiveBlock>* gLive = nullptr;

void Trace(void* p) {
    if (tInTracer) return;
    tInTracer = true;
    void* frames[12];
    const int n = backtrace(frames, 12);
    {
        std::lock_guard<std::mutex> lock(gTraceLock);
        if (gStacks) {
            auto it = gStacks->try_emplace(std::vector<void*>(frames + std::min(n, 2), frames + n), 0).first;
            ++it->second;
            if (gLive) (*gLive)[p] = {&it->first, malloc_usable_size(p)};
        }
    }
    tInTracer = false;
}
void Untrace(void* p) {
    if (tInTracer) return;
    tInTracer = true;
    {
        std::lock_guard<std::mutex> lock(gTraceLock);
        if (gLive) gLive->erase(p);
    }
    tInTracer = false;
}

void* Counted(void* p) {
    if (!tInTracer) gAllocations.fetch_add(1, std::memory_order_relaxed);  // the tracer's own are not the game's
    if (gTracing.load(std::memory_order_relaxed)) Trace(p);
    gLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void Release(void* p) {
    if (!p) return;
    if (gTracing.load(std::memory_order_relaxed)) Untrace(p);
    gLiveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return Counted(p);
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    const size_t align = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(align, (std::max<size_t>(n, 1) + align - 1) / align * align)) return Counted(p);
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

using namespace ls;
using namespace ls::bench;

const Force kUnits{250, 20, 15, 15};

BenchOutbreak::Options Scale(int agents, int threads) {
    BenchOutbreak::Options o;
    o.name = "ls-scale-bench";
    o.total = agents;
    o.apart = true;
    o.force = kUnits;
    o.threads = threads;
    o.audioSource = true;
    return o;
}

void Frames(benchmark::State& state, const BenchOutbreak::Options& options, bool printWorst = false) {
    const int agents = options.total;
    const int threads = options.threads;
    BenchOutbreak match(options);
    match.Start();
    // Past the first frames, in which every agent asks for its first path at once.
    for (int i = 0; i < 120; ++i) match.Frame();
    match.nav().ResetPathWait();
    std::vector<double> wall, cpu;
    std::vector<FramePhases> phases;
    wall.reserve(static_cast<size_t>(state.max_iterations));
    cpu.reserve(static_cast<size_t>(state.max_iterations));
    phases.reserve(static_cast<size_t>(state.max_iterations));
    const uint64_t allocBefore = gAllocations.load();
    PhysicsWorld& physics = PhysicsWorld::Of(match.scene);
    const uint64_t searchesBefore = physics.pairSearches();
    const int64_t framesBefore = match.scene.time().frameCount;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = ThreadMs();
        match.Frame();
        cpu.push_back(ThreadMs() - cpuBegin);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        phases.push_back(match.scene.framePhases());
    }
    const double frames = static_cast<double>(wall.size());
    const double median = Median(wall);
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = Quantile(wall, 0.9);
    state.counters["p99_ms"] = Quantile(wall, 0.99);
    state.counters["worst_ms"] = Worst(wall);
    state.counters["worst_over_median"] = median > 0.0 ? Worst(wall) / median : 0.0;
    state.counters["over_16ms"] = static_cast<double>(std::count_if(wall.begin(), wall.end(), [](double t) { return t > 1000.0 / 60.0; }));
    // Processor time of the main thread: on one thread the figure a loaded machine disturbs least.
    state.counters["median_cpu_ms"] = Median(cpu);
    state.counters["us_per_agent"] = median * 1000.0 / static_cast<double>(agents + options.force.total());
    state.counters["agents_per_road_cell"] = static_cast<double>(agents) / std::max(1, match.roadCells());
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - allocBefore) / frames;
    state.counters["threads"] = threads;
    // Physics steps that found every candidate pair anew rather than mending the standing ones.
    state.counters["pair_searches_per_s"] =
        static_cast<double>(physics.pairSearches() - searchesBefore) * 60.0 / std::max(1.0, static_cast<double>(match.scene.time().frameCount - framesBefore));
    state.counters["humans_end"] = static_cast<double>(match.humans());
    state.counters["zombies_end"] = static_cast<double>(match.zombies());
    state.counters["soldiers_end"] = static_cast<double>(match.soldiers());
    state.counters["killed"] = match.game->ZombiesKilled;
    state.counters["path_wait_max_s"] = match.nav().maxPathWait();
    state.counters["errors"] = match.errors;
    // The slowest frames' phases against each phase's median: what a spike is made of.
    // LS_WORST_FRAMES=N prints the N slowest of any of these runs. After the counters: the
    // table's own allocations are not the frames'.
    const char* worstWanted = std::getenv("LS_WORST_FRAMES");
    if (printWorst || worstWanted) {
        FrameTimes table;
        table.Reserve(static_cast<int64_t>(wall.size()));
        for (size_t i = 0; i < wall.size(); ++i) table.Add(wall[i], phases[i]);
        std::fprintf(stderr, "%d agents, %d threads: %s", agents, threads,
                     table.FormatSlowest(match.scene, worstWanted ? static_cast<size_t>(std::max(1, std::atoi(worstWanted))) : 10).c_str());
    }
}

void BM_ScaleFrame(benchmark::State& state) {
    Frames(state, Scale(static_cast<int>(state.range(0)), state.range(1) ? AllCores() : 1));
}
BENCHMARK(BM_ScaleFrame)->Args({1000, 0})->ArgNames({"agents", "threaded"})->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleFrame)
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->ArgNames({"agents", "threaded"})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same frame at constant density: the city grows with the agents (40 x 40 cells for 1,000,
// as many more cells as there are more agents), and so does the force placed against them, so
// cost per agent from 1,000 to 20,000 shows what scale alone costs, apart from crowding.
void BM_ScaleFrameSpread(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    const double share = static_cast<double>(agents) / 20000.0;
    auto part = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * share))); };
    BenchOutbreak::Options o = Scale(agents, state.range(1) ? AllCores() : 1);
    o.force = Force{part(kUnits.soldiers), part(kUnits.snipers), part(kUnits.vehicles), part(kUnits.squads)};
    o.citySide = static_cast<int>(std::lround(40.0 * std::sqrt(static_cast<double>(agents) / 1000.0)));
    Frames(state, o);
    state.counters["city_side"] = o.citySide;
}
BENCHMARK(BM_ScaleFrameSpread)
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->ArgNames({"agents", "threaded"})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ten slowest frames' phases go to standard error.
void BM_ScaleMinute(benchmark::State& state) { Frames(state, Scale(20000, state.range(0) ? AllCores() : 1), true); }
BENCHMARK(BM_ScaleMinute)->Arg(1)->ArgName("threaded")->Iterations(3600)->Unit(benchmark::kMillisecond)->UseRealTime();

// Function names for return addresses: this program's own from addr2line (they are not in the
// dynamic symbol table), a library's from its exported symbols.
std::map<void*, std::string> Symbolize(const std::vector<void*>& addresses) {
    std::map<void*, std::string> names;
    std::vector<std::pair<void*, size_t>> own;  // address, offset into this program
    for (void* a : addresses) {
        Dl_info info{};
        if (!dladdr(a, &info)) {
            names[a] = "?";
        } else if (info.dli_sname) {
            int status = 0;
            char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            names[a] = status == 0 && name ? name : info.dli_sname;
            std::free(name);
        } else {
            own.emplace_back(a, static_cast<size_t>(static_cast<const char*>(a) - static_cast<const char*>(info.dli_fbase)));
        }
    }
    if (own.empty()) return names;
    const std::string list = std::filesystem::temp_directory_path() / ("ls-scale-addresses-" + std::to_string(::getpid()));
    if (FILE* f = std::fopen(list.c_str(), "w")) {
        for (const auto& [a, offset] : own) std::fprintf(f, "0x%zx\n", offset);
        std::fclose(f);
    }
    const std::string command = "addr2line -f -C -s -e /proc/" + std::to_string(::getpid()) + "/exe < " + list;
    if (FILE* in = ::popen(command.c_str(), "r")) {
        char line[4096];
        for (const auto& [a, offset] : own) {
            if (!std::fgets(line, sizeof line, in)) break;
            std::string name = line;
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            names[a] = name;
            if (!std::fgets(line, sizeof line, in)) break;  // the file and line, unknown in Release
        }
        ::pclose(in);
    }
    std::remove(list.c_str());
    return names;
}

// The function that asked: the first frame that is not the standard library's or the allocator's
// (its place in the stack, or the stack's size when there is none).
size_t AskerAt(const std::vector<void*>& stack, std::map<void*, std::string>& names) {
    for (size_t i = 0; i < stack.size(); ++i) {
        const std::string& n = names[stack[i]];
        if (n.rfind("std::", 0) == 0 || n.rfind("void std::", 0) == 0 || n.rfind("__gnu", 0) == 0 || n.find("operator new") != std::string::npos ||
            n.find("BlockList<") != std::string::npos || n.find("BlockAllocator<") != std::string::npos || n == "?" || n == "??")
            continue;
        return i;
    }
    return stack.size();
}
std::string FrameName(const std::vector<void*>& stack, size_t i, std::map<void*, std::string>& names) {
    if (i >= stack.size()) return "?";
    std::string out = names[stack[i]];
    // A class's copy goes through its descriptor's builder: name the class, not the builder.
    const size_t built = out.find("BuildDescriptor<");
    if (built != std::string::npos) out = "copying a " + out.substr(built + 16, out.find('>', built) - built - 16);
    if (out.size() > 90) out = out.substr(0, 90) + "...";
    return out;
}
std::string Asker(const std::vector<void*>& stack, std::map<void*, std::string>& names) {
    return FrameName(stack, AskerAt(stack, names), names);
}

// Every place that asked the heap during 300 frames at 20,000, most frequent first (to standard
// error): what is left to make a steady frame allocate nothing, and whose it is.
void BM_FrameAllocations(benchmark::State& state) {
    for (auto _ : state) {
        BenchOutbreak match(Scale(static_cast<int>(state.range(0)), 1));
        match.Start();
        for (int i = 0; i < 120; ++i) match.Frame();
        std::map<std::vector<void*>, uint64_t> stacks;
        {
            std::lock_guard<std::mutex> lock(gTraceLock);
            gStacks = &stacks;
        }
        const int frames = 300;
        const uint64_t before = gAllocations.load();
        gTracing = true;
        for (int i = 0; i < frames; ++i) match.Frame();
        gTracing = false;
        const uint64_t total = gAllocations.load() - before;
        {
            std::lock_guard<std::mutex> lock(gTraceLock);
            gStacks = nullptr;
        }
        tInTracer = true;
        std::vector<void*> addresses;
        for (const auto& [stack, count] : stacks) addresses.insert(addresses.end(), stack.begin(), stack.end());
        std::map<void*, std::string> names = Symbolize(addresses);
        std::map<std::string, uint64_t> byAsker;
        for (const auto& [stack, count] : stacks) {
            // The asker and who called it: a pool page, say, is asked for by whoever found it full.
            const size_t at = AskerAt(stack, names);
            const std::string key = FrameName(stack, at, names) + "  <- " + FrameName(stack, at + 1, names);
            byAsker[key] += count;
        }
        std::vector<std::pair<uint64_t, std::string>> sorted;
        for (const auto& [key, count] : byAsker) sorted.emplace_back(count, key);
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        std::fprintf(stderr, "%.2f allocations a frame at %d agents, by the function that asked:\n", static_cast<double>(total) / frames,
                     static_cast<int>(state.range(0)));
        for (const auto& [count, key] : sorted) std::fprintf(stderr, "  %7.3f  %s\n", static_cast<double>(count) / frames, key.c_str());
        tInTracer = false;
        state.counters["allocs_per_frame"] = static_cast<double>(total) / frames;
    }
}
BENCHMARK(BM_FrameAllocations)->Arg(20000)->ArgName("agents")->Iterations(1)->Unit(benchmark::kSecond);

// The C++ heap an outbreak holds after two seconds of play, by the function that asked for it:
// bytes per agent between 1,000 and 20,000, largest first (to standard error). What the
// breakdown's pooled blocks, scene lists and "everything else" are made of, and whose they are.
std::map<std::string, double> HeldByAsker(int agents) {
    std::map<std::vector<void*>, uint64_t> stacks;
    std::map<void*, LiveBlock> live;
    {
        std::lock_guard<std::mutex> lock(gTraceLock);
        gStacks = &stacks;
        gLive = &live;
    }
    gTracing = true;
    auto match = std::make_unique<BenchOutbreak>(Scale(agents, 1));
    match->Start();
    for (int i = 0; i < 120; ++i) match->Frame();
    gTracing = false;
    tInTracer = true;
    std::map<std::string, double> held;
    {
        std::lock_guard<std::mutex> lock(gTraceLock);
        gStacks = nullptr;
        gLive = nullptr;
    }
    std::vector<void*> addresses;
    for (const auto& [stack, count] : stacks) addresses.insert(addresses.end(), stack.begin(), stack.end());
    std::map<void*, std::string> names = Symbolize(addresses);
    std::map<const std::vector<void*>*, std::string> askers;
    for (const auto& [p, block] : live) {
        auto it = askers.find(block.stack);
        if (it == askers.end()) it = askers.emplace(block.stack, Asker(*block.stack, names)).first;
        held[it->second] += static_cast<double>(block.bytes + sizeof(size_t));
    }
    live.clear();
    tInTracer = false;
    match.reset();
    return held;
}

void BM_HeapByCaller(benchmark::State& state) {
    for (auto _ : state) {
        const std::map<std::string, double> small = HeldByAsker(1000);
        const std::map<std::string, double> large = HeldByAsker(20000);
        std::vector<std::pair<double, std::string>> sorted;
        double total = 0.0;
        for (const auto& [asker, bytes] : large) {
            const auto s = small.find(asker);
            const double per = (bytes - (s == small.end() ? 0.0 : s->second)) / 19000.0;
            total += per;
            if (std::abs(per) >= 1.0) sorted.emplace_back(per, asker);
        }
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        std::fprintf(stderr, "C++ heap per agent, 20,000 against 1,000: %.0f bytes, by the function that asked:\n", total);
        for (const auto& [per, asker] : sorted) std::fprintf(stderr, "  %7.1f  %s\n", per, asker.c_str());
        state.counters["cxx_heap_bytes_per_agent"] = total;
    }
}
BENCHMARK(BM_HeapByCaller)->Iterations(1)->Unit(benchmark::kSecond);

// Resident memory grows with the agents; the slope between two sizes is what one agent costs.
size_t ResidentAfterPlay(int agents, size_t* physics = nullptr) {
    BenchOutbreak match(Scale(agents, 1));
    match.Start();
    for (int i = 0; i < 120; ++i) match.Frame();
    if (physics) *physics = PhysicsWorld::Of(match.scene).memoryBytes();
    return ResidentBytes();
}
void BM_MemoryPerAgent(benchmark::State& state) {
    for (auto _ : state) {
        const size_t small = ResidentAfterPlay(1000);
        size_t physicsLarge = 0;
        const size_t large = ResidentAfterPlay(20000, &physicsLarge);
        state.counters["resident_1000_mb"] = static_cast<double>(small) / 1048576.0;
        state.counters["resident_20000_mb"] = static_cast<double>(large) / 1048576.0;
        state.counters["bytes_per_agent"] = (static_cast<double>(large) - static_cast<double>(small)) / 19000.0;
        state.counters["physics_bytes_per_agent"] = static_cast<double>(physicsLarge) / 20300.0;
    }
}
BENCHMARK(BM_MemoryPerAgent)->Iterations(1)->Unit(benchmark::kSecond);

// The allocator's books: every byte handed out and not yet returned, from any library.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// What a block costs the heap: its usable size and the allocator's header word.
size_t Block(const void* p) { return p ? malloc_usable_size(const_cast<void*>(p)) + sizeof(size_t) : 0; }

struct Books {
    std::map<std::string, double> lines;  // bytes, by what holds them
    std::map<std::string, double> blocks;  // heap blocks, same keys
    void Add(const std::string& line, size_t bytes, size_t count = 1) {
        lines[line] += static_cast<double>(bytes);
        blocks[line] += static_cast<double>(count);
    }
};

Books TakeBooks(int agents) {
    Books b;
    const size_t heapBefore = HeapInUse();
    const int64_t cxxBefore = gLiveBytes.load();
    const size_t poolBefore = BlockPool::PageBytes();
    BenchOutbreak match(Scale(agents, 1));
    match.Start();
    for (int i = 0; i < 120; ++i) match.Frame();
    const double heap = static_cast<double>(HeapInUse() - heapBefore);
    const double cxx = static_cast<double>(gLiveBytes.load() - cxxBefore);
    b.lines["heap in use, all"] = heap;
    b.lines["heap of the C libraries (Detour's crowd)"] = heap - cxx;
    double walked = 0.0;
    auto add = [&](const std::string& line, size_t bytes, size_t count = 1) {
        b.Add(line, bytes, count);
        walked += static_cast<double>(bytes);
    };
    // Objects, components and their lists are blocks of the scene's pool: what each costs is its
    // block there; the pool's pages hold them, with the room not handed out counted on its own.
    double pooled = 0.0;
    auto addPooled = [&](const std::string& line, size_t bytes) {
        add(line, bytes);
        pooled += static_cast<double>(bytes);
    };
    auto list = [](const auto& v) { return v.capacity() ? BlockPool::BlockBytes((v.capacity() * sizeof(v[0]) + 15) / 16 * 16) : 0; };
    for (GameObject* o : match.scene.AllObjects()) {
        addPooled("GameObject", BlockPool::BlockBytes(sizeof(GameObject)));
        if (o->name().capacity() > 15) add("GameObject name text", Block(o->name().data()));
        if (o->children().capacity()) addPooled("GameObject children list", list(o->children()));
        if (o->components().capacity()) addPooled("GameObject component list", list(o->components()));
        for (const auto& c : o->components())
            addPooled("component " + c->descriptor().name(), BlockPool::BlockBytes(Behaviour::PoolBytes(c->descriptor().instanceBytes())));
    }
    add("block pool: room not handed out (free blocks, the page being carved)",
        static_cast<size_t>(std::max(0.0, static_cast<double>(BlockPool::PageBytes() - poolBefore) - pooled)), 0);
    // What each class holds of its own beyond its block, as a copy of a live one takes it: the
    // first civilian's and the first zombie's components, copied and dropped again.
    if (agents > 1000) {
        std::map<std::string, bool> seen;
        for (GameObject* o : match.scene.AllObjects())
            for (const auto& c : o->components()) {
                const std::string name = c->descriptor().name();
                if (seen[name]) continue;
                seen[name] = true;
                const int64_t before = gLiveBytes.load();
                const size_t pagesBefore = BlockPool::PageBytes();
                std::unique_ptr<Behaviour> copy = c->descriptor().Clone(*c);
                const int64_t own = gLiveBytes.load() - before - static_cast<int64_t>(BlockPool::PageBytes() - pagesBefore);
                if (own > 0) std::fprintf(stderr, "  %-40s holds %6lld bytes of its own when copied\n", name.c_str(), static_cast<long long>(own));
            }
    }
    add("Scene lists", match.scene.tableBytes(), 0);
    add("PhysicsWorld tables", PhysicsWorld::Of(match.scene).memoryBytes(), 0);
    b.lines["everything else the C++ side holds (components' own heap, crowd's C++ side, ...)"] = cxx - walked;
    return b;
}

void BM_MemoryBreakdown(benchmark::State& state) {
    for (auto _ : state) {
        const Books small = TakeBooks(1000);
        const Books large = TakeBooks(20000);
        std::fprintf(stderr, "%-84s %12s %12s\n", "heap per agent, 20,000 against 1,000", "bytes", "blocks");
        for (const auto& [line, bytes] : large.lines) {
            const auto s = small.lines.find(line);
            const double per = (bytes - (s == small.lines.end() ? 0.0 : s->second)) / 19000.0;
            const auto lb = large.blocks.find(line);
            const auto sb = small.blocks.find(line);
            const double blocks = lb == large.blocks.end() ? 0.0
                                                           : (lb->second - (sb == small.blocks.end() ? 0.0 : sb->second)) / 19000.0;
            if (std::abs(per) < 0.5) continue;
            std::fprintf(stderr, "%-84s %12.0f %12.2f\n", line.c_str(), per, blocks);
            if (line == "heap in use, all") state.counters["heap_bytes_per_agent"] = per;
        }
    }
}
BENCHMARK(BM_MemoryBreakdown)->Iterations(1)->Unit(benchmark::kSecond);

// The scene's own share of a frame at 20,000, without the rest of the game (steadier than the
// whole frame on a shared machine). An agent is a tree of three objects, as the population's
// templates are: the figure, with its look and its sensing volume below it.
class BenchPart : public Behaviour {};
class BenchLook : public Behaviour {};
class BenchSense : public Behaviour {};

struct Crowd {
    Scene scene;
    std::vector<GameObject*> roots;
    explicit Crowd(int agents) {
        Scene::Construction scope(scene);
        for (int i = 0; i < agents; ++i) {
            GameObject* root = scene.CreateObject("Agent");
            root->SetTag(i % 2 ? "Zombie" : "Human");
            for (int k = 0; k < 4; ++k) root->AddComponent<BenchPart>();
            scene.CreateObject("Figure", root)->AddComponent<BenchLook>();
            scene.CreateObject("Sense", root)->AddComponent<BenchSense>();
            root->SetPosition(Vec3(static_cast<float>(i % 200), 0.0f, static_cast<float>(i / 200)));
            roots.push_back(root);
        }
    }
};

// The crowd's write-back: every agent moved and turned, then every sensing volume's world
// position read, as the physics step reads them.
void BM_SceneMoveAgents(benchmark::State& state) {
    Crowd crowd(20000);
    float t = 0.0f;
    double sum = 0.0;
    for (auto _ : state) {
        t += 0.01f;
        for (GameObject* r : crowd.roots) {
            const Vec3 p = r->position() + Vec3(0.01f, 0.0f, 0.0f);
            if (state.range(0)) r->SetPositionAndRotation(p, math::Euler(0.0f, t, 0.0f));
            else {
                r->SetPosition(p);
                r->SetRotation(math::Euler(0.0f, t, 0.0f));
            }
        }
        for (GameObject* r : crowd.roots) sum += r->children()[1]->TransformPoint(Vec3(0.0f, 0.9f, 0.0f)).x;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ns_per_agent"] = benchmark::Counter(20000.0 * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneMoveAgents)->Arg(0)->Arg(1)->ArgName("together")->Unit(benchmark::kMillisecond);

// Sensing handlers ask each object they see for a component it mostly does not have.
void BM_SceneComponentMiss(benchmark::State& state) {
    Crowd crowd(20000);
    size_t found = 0;
    for (auto _ : state)
        for (GameObject* r : crowd.roots) found += r->GetComponent<BenchSense>() != nullptr;
    benchmark::DoNotOptimize(found);
    state.counters["ns_per_agent"] = benchmark::Counter(20000.0 * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneComponentMiss)->Unit(benchmark::kMillisecond);

// A few agents die and as many are born each frame, in a scene of 20,000.
void BM_SceneDeathsAndBirths(benchmark::State& state) {
    Crowd crowd(20000);
    GameObject* prototype = crowd.roots.back();
    Random r;
    r.Seed(5);
    const uint64_t allocBefore = gAllocations.load();
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            const size_t i = static_cast<size_t>(r.Range(0, static_cast<int32_t>(crowd.roots.size() - 1)));
            crowd.scene.Destroy(crowd.roots[i]);
            crowd.roots[i] = crowd.scene.Clone(*prototype);
        }
        crowd.scene.RunFrame(1.0f / 60.0f);
        crowd.scene.EndFrame();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - allocBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SceneDeathsAndBirths)->Unit(benchmark::kMillisecond);

}  // namespace

LS_CLASS(BenchPart) {}
LS_CLASS(BenchLook) {}
LS_CLASS(BenchSense) {}

BENCHMARK_MAIN();
