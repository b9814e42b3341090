/*
 * Splits a loop into chunks and hands them to the current crew, the pool's own or a shared one,
 * while a loop too small to split runs directly on the caller.
 */
#include "runtime/physics/WorkerPool.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace ls {

int WorkerPool::AvailableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

WorkerPool::WorkerPool(int threads) { SetThreadCount(threads); }

void WorkerPool::Share(WorkerCrew& crew) {
    if (crew_ == &crew) return;
    own_.SetWorkers(0);
    crew_ = &crew;
    crew_->Reserve(threads_ - 1);
}

void WorkerPool::SetThreadCount(int threads) {
    threads_ = std::max(1, threads);
    if (crew_ == &own_) own_.SetWorkers(threads_ - 1);
    else crew_->Reserve(threads_ - 1);
}

void WorkerPool::Run(size_t count, size_t grain, const WorkerCrew::Loop& fn) {
    if (count == 0) return;
    grain = std::max<size_t>(1, grain);
    if (threads_ <= 1 || count <= grain) {
        fn(0, count);
        return;
    }
    // A few chunks per thread balance uneven work without much contention.
    const size_t chunk = std::max(grain, count / (static_cast<size_t>(threads_) * 4) + 1);
    // The caller counts as one of the threads, so the crew gets one less. With 4 threads, 1000
    // indices and a grain of 10, the chunk is max(10, 1000 / 16 + 1) = 63.
    crew_->Run(count, chunk, threads_ - 1, fn);
}

}  // namespace ls
