#include "runtime/ads/HouseAdProvider.h"

namespace ls {

HouseAdProvider::HouseAdProvider(std::chrono::milliseconds loadDelay) : loadDelay_(loadDelay) {}

HouseAdProvider::~HouseAdProvider() { StopLoader(); }

void HouseAdProvider::Initialize(const std::string& gameId, bool testMode) {
    if (initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    StartLoading();
}

bool HouseAdProvider::TakeReadyAdvert() {
    bool expected = true;
    if (!ready_.compare_exchange_strong(expected, false, std::memory_order_acq_rel)) return false;
    ++shown_;
    return true;
}

void HouseAdProvider::AdvertClosed() {
    if (initialized_ && !IsReady()) StartLoading();
}

void HouseAdProvider::StartLoading() {
    // At most one loader at a time: the previous one has finished (it set ready) or is told to stop.
    StopLoader();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
    }
    loader_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        // Woken early only to stop; a spurious wake-up just goes back to waiting.
        if (wake_.wait_for(lock, loadDelay_, [this] { return stop_; })) return;
        ready_.store(true, std::memory_order_release);
    });
}

void HouseAdProvider::StopLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (loader_.joinable()) loader_.join();
}

}  // namespace ls
