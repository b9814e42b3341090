// Pools that share one crew of workers, as the frame's systems share the scene's: loops of pools
// with different thread counts in turn, a loop started from inside another, and loops started from
// two threads at once all hand out every index exactly once; a loop never runs on more threads
// than its pool is set to (the systems size their per-thread room by that); and a chain of loops,
// each reading what the last wrote, ends the same on one thread and on many.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/physics/WorkerPool.h"

namespace ls {
namespace {

// Every index once, and the most threads seen inside the loop at one time.
struct Tally {
    std::vector<std::atomic<uint32_t>> hits;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    explicit Tally(size_t n) : hits(n) {}
    void Chunk(size_t begin, size_t end) {
        const int now = inside.fetch_add(1) + 1;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        for (size_t i = begin; i < end; ++i) {
            hits[i].fetch_add(1, std::memory_order_relaxed);
            for (int k = 0; k < 50; ++k) std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        inside.fetch_sub(1);
    }
    void ExpectEachOnce(size_t count, const char* what) {
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].exchange(0), 1u) << what << ": index " << i;
    }
};

TEST(WorkerCrew, PoolsInTurnHandOutEveryIndexOnceOnNoMoreThreadsThanTheirOwn) {
    WorkerCrew crew;
    WorkerPool wide, narrow, single;
    for (WorkerPool* p : {&wide, &narrow, &single}) p->Share(crew);
    wide.SetThreadCount(6);
    narrow.SetThreadCount(2);
    single.SetThreadCount(1);
    EXPECT_EQ(crew.workers(), 5);
    Tally wideTally(3000), narrowTally(3000), singleTally(3000);
    for (int rep = 0; rep < 300; ++rep) {
        const size_t count = rep % 7 == 0 ? 10 : 3000;  // some loops smaller than a chunk
        wide.ParallelFor(count, 16, [&](size_t b, size_t e) { wideTally.Chunk(b, e); });
        wideTally.ExpectEachOnce(count, "six threads");
        narrow.ParallelFor(count, 16, [&](size_t b, size_t e) { narrowTally.Chunk(b, e); });
        narrowTally.ExpectEachOnce(count, "two threads");
        single.ParallelFor(count, 16, [&](size_t b, size_t e) { singleTally.Chunk(b, e); });
        singleTally.ExpectEachOnce(count, "one thread");
    }
    EXPECT_LE(wideTally.most.load(), 6);
    EXPECT_LE(narrowTally.most.load(), 2);
    EXPECT_EQ(singleTally.most.load(), 1);
    EXPECT_GT(wideTally.most.load(), 1) << "the shared workers never helped";
}

TEST(WorkerCrew, LoopsFromInsideALoopAndFromAnotherThreadRunWhole) {
    WorkerCrew crew;
    WorkerPool outer(4), inner(4), other(4);
    for (WorkerPool* p : {&outer, &inner, &other}) p->Share(crew);
    constexpr size_t kOuter = 64, kInner = 200;
    std::vector<std::atomic<uint32_t>> nested(kOuter * kInner);
    Tally elsewhere(5000);
    std::atomic<bool> stop{false};
    // Another thread keeps asking the same crew meanwhile: whoever finds it busy runs alone.
    std::thread rival([&] {
        while (!stop.load()) {
            other.ParallelFor(5000, 8, [&](size_t b, size_t e) { elsewhere.Chunk(b, e); });
            elsewhere.ExpectEachOnce(5000, "the other thread's loop");
        }
    });
    for (int rep = 0; rep < 50; ++rep) {
        outer.ParallelFor(kOuter, 1, [&](size_t b, size_t e) {
            for (size_t o = b; o < e; ++o)
                inner.ParallelFor(kInner, 8, [&](size_t ib, size_t ie) {
                    for (size_t i = ib; i < ie; ++i) nested[o * kInner + i].fetch_add(1, std::memory_order_relaxed);
                });
        });
        for (size_t i = 0; i < nested.size(); ++i) ASSERT_EQ(nested[i].exchange(0), 1u) << "nested index " << i << ", loop " << rep;
    }
    stop = true;
    rival.join();
}

// Each loop reads the whole of the last one's output: a worker late for a loop, or a loop
// returning before its last chunk is written, shows as a difference from one thread's result.
std::vector<uint64_t> Chain(WorkerPool& a, WorkerPool& b) {
    std::vector<uint64_t> x(4096), y(4096);
    for (size_t i = 0; i < x.size(); ++i) x[i] = i * 2654435761u;
    for (int round = 0; round < 200; ++round) {
        WorkerPool& pool = round % 2 ? a : b;
        pool.ParallelFor(x.size(), 32, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) y[i] = x[(i * 7 + static_cast<size_t>(round)) % x.size()] * 31 + x[i] + static_cast<uint64_t>(round);
        });
        std::swap(x, y);
    }
    return x;
}

TEST(WorkerCrew, ChainedLoopsEndTheSameOnOneThreadAndOnMany) {
    WorkerPool oneA(1), oneB(1);
    const std::vector<uint64_t> alone = Chain(oneA, oneB);
    WorkerCrew crew;
    WorkerPool manyA, manyB;
    manyA.Share(crew);
    manyB.Share(crew);
    manyA.SetThreadCount(8);
    manyB.SetThreadCount(3);
    EXPECT_EQ(Chain(manyA, manyB), alone);
    // A pool's own workers, as before it shares any.
    WorkerPool ownA(5), ownB(2);
    EXPECT_EQ(Chain(ownA, ownB), alone);
}

}  // namespace
}  // namespace ls
