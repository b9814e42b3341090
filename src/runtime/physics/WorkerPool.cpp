#include "runtime/physics/WorkerPool.h"

#include <algorithm>

namespace ls {

WorkerPool::WorkerPool(int threads) { SetThreadCount(threads); }

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    quit_ = false;
}

void WorkerPool::SetThreadCount(int threads) {
    threads = std::max(1, threads);
    if (threads == threads_ && static_cast<int>(workers_.size()) == threads - 1) return;
    Stop();
    threads_ = threads;
    for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

void WorkerPool::RunChunks(const Loop& fn, size_t count, size_t chunk) {
    for (;;) {
        const size_t begin = next_.fetch_add(chunk);
        if (begin >= count) return;
        fn(begin, std::min(count, begin + chunk));
    }
}

void WorkerPool::WorkerLoop() {
    uint64_t seen = 0;
    const Loop* fn = nullptr;
    size_t count = 0, chunk = 1;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || job_ != seen; });
            if (quit_) return;
            seen = job_;
            if (!fn_) continue;  // woke after that loop had already finished
            fn = fn_;
            count = count_;
            chunk = chunk_;
            ++busy_;
        }
        RunChunks(*fn, count, chunk);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void WorkerPool::Run(size_t count, size_t grain, const Loop& fn) {
    if (count == 0) return;
    grain = std::max<size_t>(1, grain);
    if (workers_.empty() || count <= grain) {
        fn(0, count);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn_ = &fn;
        count_ = count;
        // A few chunks per thread balance uneven work without much contention.
        chunk_ = std::max(grain, count / (static_cast<size_t>(threads_) * 4) + 1);
        next_.store(0);
        ++job_;
    }
    wake_.notify_all();
    RunChunks(fn, count, chunk_);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    // A worker that wakes only now finds no loop and goes back to sleep.
    fn_ = nullptr;
}

}  // namespace ls
