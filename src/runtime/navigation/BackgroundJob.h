#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ls {

// One job at a time on a thread of its own that lives from frame to frame: the paths are solved
// there while the calling thread steps the crowd. Starting a thread for that every frame cost a
// thread's creation and a heap allocation per frame.
class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs fn on the job's thread (started on first use); the previous job must have been waited for.
    void Start(const std::function<void()>* fn);
    // Returns once the job started last has finished; at once when none is running.
    void Wait();

private:
    void Loop();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()>* job_ = nullptr;
    bool running_ = false;
    bool quit_ = false;
};

}  // namespace ls
