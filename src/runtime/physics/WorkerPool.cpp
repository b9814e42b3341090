#include "runtime/physics/WorkerPool.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ls {

namespace {

// How long a worker watches for the next loop before it sleeps. The loops of one system's step
// follow each other within microseconds; the gaps between systems are longer, and a worker
// spinning through them would only take time from the threads of the system that runs.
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

int WorkerPool::AvailableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

WorkerPool::WorkerPool(int threads) { SetThreadCount(threads); }

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    quit_.store(false);
}

void WorkerPool::SetThreadCount(int threads) {
    threads = std::max(1, threads);
    if (threads == threads_ && static_cast<int>(workers_.size()) == threads - 1) return;
    Stop();
    threads_ = threads;
    for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

void WorkerPool::RunChunks(uint32_t job, const Loop& fn, size_t count, size_t chunk) {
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

bool WorkerPool::WaitForJob(uint64_t& seen) {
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

void WorkerPool::WorkerLoop() {
    uint64_t seen = seq_.load();
    for (;;) {
        if (!WaitForJob(seen)) return;
        const uint64_t s = seq_.load(std::memory_order_acquire);
        if ((s & 1) != 0 || s == seen) continue;
        const Loop* fn = fn_.load(std::memory_order_relaxed);
        const size_t count = count_.load(std::memory_order_relaxed);
        const size_t chunk = chunk_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        seen = s;
        // The caller moved on to write another loop while these were copied: not ours to run.
        if (seq_.load(std::memory_order_relaxed) != s || !fn) continue;
        RunChunks(static_cast<uint32_t>(s >> 1), *fn, count, chunk);
    }
}

void WorkerPool::Run(size_t count, size_t grain, const Loop& fn) {
    if (count == 0) return;
    grain = std::max<size_t>(1, grain);
    if (workers_.empty() || count <= grain) {
        fn(0, count);
        return;
    }
    // A few chunks per thread balance uneven work without much contention.
    const size_t chunk = std::max(grain, count / (static_cast<size_t>(threads_) * 4) + 1);
    const uint64_t s = seq_.load(std::memory_order_relaxed);
    const uint32_t job = static_cast<uint32_t>((s + 2) >> 1);
    seq_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    fn_.store(&fn, std::memory_order_relaxed);
    count_.store(count, std::memory_order_relaxed);
    chunk_.store(chunk, std::memory_order_relaxed);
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
}

}  // namespace ls
