#pragma once
#include <string>

namespace ls {

// What stands behind the advertising service: a platform's advert network, a local house
// advert, or nothing. Called from the main loop only; a provider that loads adverts in the
// background does so on its own thread and never makes the caller wait.
class AdProvider {
public:
    virtual ~AdProvider() = default;
    // Short name for logs and the command line ("none", "house").
    virtual const char* name() const = 0;
    virtual bool IsSupported() const = 0;
    // Starts the provider's own work (loading the first advert). Later calls change nothing.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady() const = 0;
    // Takes the ready advert for display. False when none was ready, so nothing is to be shown.
    virtual bool TakeReadyAdvert() = 0;
    // The player closed the advert; a provider that has more may start loading the next one.
    virtual void AdvertClosed() {}
};

}  // namespace ls
