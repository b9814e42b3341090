#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace ls {

// A few worker threads that split a loop with the calling thread. Each index is handled exactly
// once and the call returns when all are done, so results written per index never depend on
// which thread ran them or when.
//
// A frame runs dozens of short loops back to back. A worker that went to sleep after each one
// would be woken through the kernel for the next, which costs more than many of the loops
// themselves, so after a loop the workers watch for the next one for a short while before they
// sleep.
class WorkerPool {
public:
    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The cores this process may run on (its affinity, as taskset or a container sets it), at
    // least 1: "every core" means these, since threads beyond them only wait for each other.
    static int AvailableCores();

    // Threads in all, the caller included; at least 1.
    void SetThreadCount(int threads);
    int threadCount() const { return threads_; }

    // fn(begin, end) over chunks of at least `grain` indices covering [0, count). The loop is
    // passed on by reference, never copied, so a call allocates nothing whatever fn captures.
    template <class F>
    void ParallelFor(size_t count, size_t grain, F&& fn) {
        using Fn = std::remove_reference_t<F>;
        void* target = const_cast<void*>(static_cast<const void*>(std::addressof(fn)));
        Run(count, grain, Loop{target, [](void* f, size_t begin, size_t end) { (*static_cast<Fn*>(f))(begin, end); }});
    }

private:
    // A loop body by reference: the caller's callable and how to call it.
    struct Loop {
        void* fn;
        void (*call)(void*, size_t, size_t);
        void operator()(size_t begin, size_t end) const { call(fn, begin, end); }
    };
    void Run(size_t count, size_t grain, const Loop& fn);
    void Stop();
    void WorkerLoop();
    // Claims and runs chunks of loop `job` until none is left; false once the loop is another's.
    void RunChunks(uint32_t job, const Loop& fn, size_t count, size_t chunk);
    bool WaitForJob(uint64_t& seen);

    int threads_ = 1;
    std::vector<std::thread> workers_;

    // The loop on offer. `seq_` is odd while the caller writes the fields, even once they are
    // whole; its half is the loop's number. A worker copies the fields and checks that `seq_`
    // did not move meanwhile, so it never mixes two loops.
    std::atomic<uint64_t> seq_{0};
    std::atomic<const Loop*> fn_{nullptr};
    std::atomic<size_t> count_{0};
    std::atomic<size_t> chunk_{1};
    // The next index to claim, with the loop's number in the high half: a worker that arrives
    // after its loop is over cannot claim an index of the next one.
    std::atomic<uint64_t> next_{0};
    // Indices finished in the current loop; the caller returns once all are.
    std::atomic<size_t> done_{0};

    std::atomic<bool> quit_{false};
    std::atomic<int> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace ls
