#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace ls {

// A few worker threads that split a loop with the calling thread. Each index is handled exactly
// once and the call returns when all are done, so results written per index never depend on
// which thread ran them or when.
class WorkerPool {
public:
    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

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
    void RunChunks(const Loop& fn, size_t count, size_t chunk);

    int threads_ = 1;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t job_ = 0;
    bool quit_ = false;
    int busy_ = 0;
    const Loop* fn_ = nullptr;
    size_t count_ = 0, chunk_ = 1;
    std::atomic<size_t> next_{0};
};

}  // namespace ls
