#pragma once
#include <string>

#include "runtime/scene/Behaviour.h"

namespace ls {

class AdvertisingService;

// Connects the game to the platform's advertising service: initialises it once at creation and
// shows a full-screen advert on request, at once or after a delay in game time. Nothing waits
// for the service and nothing is reported when no advert is ready.
class AdvertisementController : public Behaviour {
public:
    // The game's identifier with the advert network, and whether it runs in test mode.
    static constexpr const char* kGameId = "4180511";
    static constexpr bool kTestMode = false;

    void Awake() override;

    void ShowAds();
    Routine ShowAdsDeley(float deleyTime);
    // Starts ShowAdsDeley from interface controls and scripts, which cannot start a routine.
    void StartShowAdsDeley(float deleyTime);

private:
    AdvertisingService* service() const;
};

}  // namespace ls
