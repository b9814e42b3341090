/*
 * Hands a caller-owned function to one lazily started thread; mutex_ guards the shared state,
 * while the job itself runs unlocked.
 */
#include "runtime/navigation/BackgroundJob.h"

namespace ls {

BackgroundJob::~BackgroundJob() {
    if (!thread_.joinable()) return;
    // Loop checks quit_ first, so quitting without this wait could drop a job not yet picked up.
    Wait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundJob::Start(const std::function<void()>* fn) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = fn;
        // Set here rather than in Loop, so Wait blocks even before the thread has woken.
        running_ = true;
    }
    wake_.notify_one();
}

void BackgroundJob::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !running_; });
}

void BackgroundJob::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || job_ != nullptr; });
        if (quit_) return;
        const std::function<void()>* fn = job_;
        // Cleared so the next pass sleeps instead of running the same job again.
        job_ = nullptr;
        lock.unlock();
        (*fn)();
        lock.lock();
        running_ = false;
        done_.notify_all();
    }
}

}  // namespace ls
