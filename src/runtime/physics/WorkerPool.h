#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

#include "runtime/scene/WorkerCrew.h"

namespace ls {

// A loop split between the calling thread and worker threads, with as many threads in all as the
// pool is set to. Each index is handled exactly once and the call returns when all are done, so
// results written per index never depend on which thread ran them or when.
//
// The workers are a crew of the pool's own unless it shares one (the scene's, which every system
// that steps in the frame shares): then setting the thread count starts no threads, and the same
// workers watching after one system's loops pick up the next system's without a wake-up.
class WorkerPool {
public:
    explicit WorkerPool(int threads = 1);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The cores this process may run on (its affinity, as taskset or a container sets it), at
    // least 1: "every core" means these, since threads beyond them only wait for each other.
    static int AvailableCores();

    // From now on the loops run on this crew's workers (which must outlive the pool), grown as
    // far as the thread count asks.
    void Share(WorkerCrew& crew);

    // Threads in all, the caller included; at least 1.
    void SetThreadCount(int threads);
    int threadCount() const { return threads_; }

    // fn(begin, end) over chunks of at least `grain` indices covering [0, count). The loop is
    // passed on by reference, never copied, so a call allocates nothing whatever fn captures.
    template <class F>
    void ParallelFor(size_t count, size_t grain, F&& fn) {
        using Fn = std::remove_reference_t<F>;
        void* target = const_cast<void*>(static_cast<const void*>(std::addressof(fn)));
        Run(count, grain, WorkerCrew::Loop{target, [](void* f, size_t begin, size_t end) { (*static_cast<Fn*>(f))(begin, end); }});
    }

private:
    void Run(size_t count, size_t grain, const WorkerCrew::Loop& fn);

    int threads_ = 1;
    WorkerCrew own_;
    WorkerCrew* crew_ = &own_;
};

}  // namespace ls
