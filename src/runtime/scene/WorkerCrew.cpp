#include "runtime/scene/WorkerCrew.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ls {

namespace {

// How long a worker watches for the next loop before it sleeps. The loops of one system's step
// follow each other within microseconds, and so do the last of one system's and the first of the
// next; a longer gap is the behaviours' own work on the main thread, which a spinning worker
// would only slow.
constexpr auto kWatch = std::chrono::microseconds(200);
constexpr int kPausesPerClockRead = 64;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

WorkerCrew::~WorkerCrew() { Stop(); }

void WorkerCrew::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    quit_.store(false);
}

void WorkerCrew::Start(int workers) {
    for (int i = static_cast<int>(workers_.size()); i < workers; ++i) workers_.emplace_back([this, i] { WorkerLoop(i); });
}

void WorkerCrew::SetWorkers(int workers) {
    workers = std::max(0, workers);
    if (workers == static_cast<int>(workers_.size())) return;
    Stop();
    Start(workers);
}

void WorkerCrew::Reserve(int workers) {
    if (workers <= static_cast<int>(workers_.size())) return;
    if (busy_.exchange(true, std::memory_order_acquire)) return;
    Start(workers);
    busy_.store(false, std::memory_order_release);
}

void WorkerCrew::RunChunks(uint32_t job, const Loop& fn, size_t count, size_t chunk) {
    const uint64_t tag = static_cast<uint64_t>(job) << 32;
    uint64_t v = next_.load(std::memory_order_relaxed);
    for (;;) {
        if ((v & ~0xffffffffull) != tag) return;
        const size_t begin = static_cast<size_t>(v & 0xffffffffull);
        if (begin >= count) return;
        const size_t end = std::min(count, begin + chunk);
        if (!next_.compare_exchange_weak(v, tag | end, std::memory_order_acquire, std::memory_order_relaxed))
            continue;
        fn(begin, end);
        done_.fetch_add(end - begin, std::memory_order_release);
        v = next_.load(std::memory_order_relaxed);
    }
}

bool WorkerCrew::WaitForJob(uint64_t& seen) {
    // Watch first, then sleep.
    auto until = std::chrono::steady_clock::now() + kWatch;
    for (;;) {
        for (int k = 0; k < kPausesPerClockRead; ++k) {
            if (quit_.load(std::memory_order_relaxed)) return false;
            const uint64_t s = seq_.load(std::memory_order_acquire);
            if (s != seen && (s & 1) == 0) return true;
            Pause();
        }
        if (std::chrono::steady_clock::now() >= until) break;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    wake_.wait(lock, [&] {
        if (quit_.load()) return true;
        const uint64_t s = seq_.load();
        return s != seen && (s & 1) == 0;
    });
    sleepers_.fetch_sub(1);
    return !quit_.load();
}

void WorkerCrew::WorkerLoop(int index) {
    uint64_t seen = seq_.load();
    for (;;) {
        if (!WaitForJob(seen)) return;
        const uint64_t s = seq_.load(std::memory_order_acquire);
        if ((s & 1) != 0 || s == seen) continue;
        const Loop* fn = fn_.load(std::memory_order_relaxed);
        const size_t count = count_.load(std::memory_order_relaxed);
        const size_t chunk = chunk_.load(std::memory_order_relaxed);
        const int helpers = helpers_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        seen = s;
        // The caller moved on to write another loop while these were copied: not ours to run.
        if (seq_.load(std::memory_order_relaxed) != s || !fn) continue;
        // A loop that asked for fewer threads than the crew has: the caller sized its per-thread
        // room for that many.
        if (index >= helpers) continue;
        RunChunks(static_cast<uint32_t>(s >> 1), *fn, count, chunk);
    }
}

void WorkerCrew::Run(size_t count, size_t chunk, int helpers, const Loop& fn) {
    if (count == 0) return;
    chunk = std::max<size_t>(1, chunk);
    if (workers_.empty() || helpers <= 0 || count <= chunk || busy_.exchange(true, std::memory_order_acquire)) {
        fn(0, count);
        return;
    }
    const uint64_t s = seq_.load(std::memory_order_relaxed);
    const uint32_t job = static_cast<uint32_t>((s + 2) >> 1);
    seq_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    fn_.store(&fn, std::memory_order_relaxed);
    count_.store(count, std::memory_order_relaxed);
    chunk_.store(chunk, std::memory_order_relaxed);
    helpers_.store(helpers, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    next_.store(static_cast<uint64_t>(job) << 32, std::memory_order_relaxed);
    seq_.store(s + 2);  // sequentially consistent: ordered before the read of the sleepers
    if (sleepers_.load() > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
    }
    RunChunks(job, fn, count, chunk);
    // The caller's own chunks are done; the last workers' ones follow soon.
    for (int k = 0; done_.load(std::memory_order_acquire) < count; ++k) {
        // A worker the system took off its core may be a while: let it have this one.
        if (k >= 4096) std::this_thread::yield();
        else Pause();
    }
    busy_.store(false, std::memory_order_release);
}

}  // namespace ls
