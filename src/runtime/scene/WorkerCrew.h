#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ls {

// Worker threads that help a calling thread through one loop at a time. Each index is handled
// exactly once and Run returns when all are done, so results written per index never depend on
// which thread ran them or when.
//
// A frame's systems each split their work into loops, one system after another. With threads of
// their own, every system's workers were woken through the kernel for its first loop, and their
// watching for more loops took cores from the next system's workers. One crew (the scene's) serves
// them all: after a loop the same threads watch a short while for the next, whichever system asks.
class WorkerCrew {
public:
    // A loop body by reference: the caller's callable and how to call it.
    struct Loop {
        void* fn;
        void (*call)(void*, size_t, size_t);
        void operator()(size_t begin, size_t end) const { call(fn, begin, end); }
    };

    WorkerCrew() = default;
    ~WorkerCrew();
    WorkerCrew(const WorkerCrew&) = delete;
    WorkerCrew& operator=(const WorkerCrew&) = delete;

    // Exactly this many workers (stopping them all first when the number changes).
    void SetWorkers(int workers);
    // At least this many workers; more are started, none stopped. Ignored while a loop runs.
    void Reserve(int workers);
    int workers() const { return static_cast<int>(workers_.size()); }

    // fn(begin, end) over chunks of `chunk` indices covering [0, count), with the caller and at
    // most `helpers` workers. A crew already running a loop (for another thread, or for the loop
    // that calls this) leaves this one to the caller alone.
    void Run(size_t count, size_t chunk, int helpers, const Loop& fn);

private:
    void Stop();
    void Start(int workers);
    void WorkerLoop(int index);
    // Claims and runs chunks of loop `job` until none is left; returns once the loop is another's.
    void RunChunks(uint32_t job, const Loop& fn, size_t count, size_t chunk);
    bool WaitForJob(uint64_t& seen);

    std::vector<std::thread> workers_;
    // Whoever runs a loop on the crew now.
    std::atomic<bool> busy_{false};

    // The loop on offer. `seq_` is odd while the caller writes the fields, even once they are
    // whole; its half is the loop's number. A worker copies the fields and checks that `seq_`
    // did not move meanwhile, so it never mixes two loops.
    std::atomic<uint64_t> seq_{0};
    std::atomic<const Loop*> fn_{nullptr};
    std::atomic<size_t> count_{0};
    std::atomic<size_t> chunk_{1};
    std::atomic<int> helpers_{0};  // workers numbered below this take part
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
