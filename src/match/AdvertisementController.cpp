/*
 * Passes advert requests to the AdvertisingService system, which is looked up afresh for each
 * request and done without when absent.
 */
#include "match/AdvertisementController.h"

#include "runtime/ads/AdvertisingService.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(AdvertisementController) {
    c.Method<&AdvertisementController::ShowAds>("ShowAds");
    // Bound to the wrapper, so a call by this name starts the routine.
    c.Method<&AdvertisementController::StartShowAdsDeley>("ShowAdsDeley");
}

AdvertisingService* AdvertisementController::service() const { return scene().system<AdvertisingService>(); }

void AdvertisementController::Awake() {
    AdvertisingService* ads = service();
    if (ads && ads->IsSupported()) ads->Initialize(kGameId, kTestMode);
}

void AdvertisementController::ShowAds() {
    AdvertisingService* ads = service();
    if (ads && ads->IsReady()) ads->Show();
}

Routine AdvertisementController::ShowAdsDeley(float deleyTime) {
    co_await WaitForSeconds{deleyTime};
    // Readiness is tested after the wait, so an advert that becomes ready during the delay still
    // shows.
    ShowAds();
}

void AdvertisementController::StartShowAdsDeley(float deleyTime) { StartRoutine(ShowAdsDeley(deleyTime)); }

}  // namespace ls
