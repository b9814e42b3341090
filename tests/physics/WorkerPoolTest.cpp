// The pool hands out every index of a loop exactly once, also when loops follow each other
// faster than the workers notice, when a loop is smaller than a worker's chunk, after pauses long
// enough for the workers to fall asleep, and across changes of the thread count: a worker late
// for one loop must never run a piece of the next.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/physics/WorkerPool.h"

namespace ls {
namespace {

TEST(WorkerPool, EveryIndexOnceOverManyLoopsBackToBack) {
    WorkerPool pool(6);
    std::vector<std::atomic<uint32_t>> hits(5000);
    // Sizes round the grain and far over it, so some loops run on the caller alone.
    const size_t sizes[] = {1, 63, 64, 65, 700, 5000, 2, 4999};
    uint32_t round = 0;
    for (int rep = 0; rep < 400; ++rep) {
        for (size_t count : sizes) {
            ++round;
            pool.ParallelFor(count, 64, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) hits[i].fetch_add(1, std::memory_order_relaxed);
            });
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(hits[i].exchange(0), 1u) << "index " << i << " of a loop of " << count << ", loop " << round;
            }
        }
    }
}

TEST(WorkerPool, SleepingWorkersWakeForTheNextLoop) {
    WorkerPool pool(5);
    std::vector<std::atomic<uint32_t>> hits(4000);
    std::atomic<int> workersSeen{0};
    for (int rep = 0; rep < 60; ++rep) {
        // Longer than the workers watch for a loop: they are asleep when the next one comes.
        std::this_thread::sleep_for(std::chrono::microseconds(rep % 3 == 0 ? 1500 : 300));
        const std::thread::id caller = std::this_thread::get_id();
        pool.ParallelFor(hits.size(), 8, [&](size_t begin, size_t end) {
            if (std::this_thread::get_id() != caller) workersSeen.fetch_add(1, std::memory_order_relaxed);
            // Enough work per chunk that a woken worker still finds some left.
            for (size_t i = begin; i < end; ++i) {
                hits[i].fetch_add(1, std::memory_order_relaxed);
                for (int k = 0; k < 200; ++k) std::atomic_signal_fence(std::memory_order_seq_cst);
            }
        });
        for (size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].exchange(0), 1u) << "index " << i << ", loop " << rep;
    }
    EXPECT_GT(workersSeen.load(), 0) << "the workers never woke to help";
}

TEST(WorkerPool, ThreadCountChangesBetweenLoops) {
    WorkerPool pool;
    std::vector<int> out(3000);
    for (int threads : {1, 4, 15, 2, 8, 1, 3}) {
        pool.SetThreadCount(threads);
        EXPECT_EQ(pool.threadCount(), threads);
        for (int rep = 0; rep < 50; ++rep) {
            pool.ParallelFor(out.size(), 16, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) out[i] = rep * 7 + static_cast<int>(i);
            });
            for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], rep * 7 + static_cast<int>(i));
        }
    }
    EXPECT_GE(WorkerPool::AvailableCores(), 1);
}

}  // namespace
}  // namespace ls
