#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/ads/AdProvider.h"

namespace ls {

// A local stand-in for an advert network: after initialisation it "loads" an advert of our own
// on a background thread, which takes a short delay, and then reports it ready. Showing it takes
// it; closing it starts loading the next one. Lets the advert path be played and tested without
// any network.
class HouseAdProvider final : public AdProvider {
public:
    explicit HouseAdProvider(std::chrono::milliseconds loadDelay = std::chrono::milliseconds(1500));
    ~HouseAdProvider() override;
    HouseAdProvider(const HouseAdProvider&) = delete;
    HouseAdProvider& operator=(const HouseAdProvider&) = delete;

    const char* name() const override { return "house"; }
    bool IsSupported() const override { return true; }
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady() const override { return ready_.load(std::memory_order_acquire); }
    bool TakeReadyAdvert() override;
    void AdvertClosed() override;

    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // How many adverts have been taken for display so far.
    int advertsShown() const { return shown_; }

private:
    void StartLoading();
    void StopLoader();

    std::chrono::milliseconds loadDelay_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    int shown_ = 0;

    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // guarded by mutex_
    std::thread loader_;
};

}  // namespace ls
