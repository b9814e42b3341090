/*
 * Decides whether an advert is on screen and keeps the card's objects in step with that. Show and
 * CloseCard change a flag and deal with the provider, but leave the widget tree alone. SyncCard,
 * run from two scene phases, then builds or destroys the card to match the flag.
 */
#include "runtime/ads/AdvertisingService.h"

#include "runtime/ads/AdCard.h"
#include "runtime/ads/HouseAdProvider.h"
#include "runtime/ads/NotSupportedAdProvider.h"
#include "runtime/scene/Scene.h"

namespace ls {

// Here and in SetProvider a null provider is replaced, because the other methods call provider_
// unchecked.
AdvertisingService::AdvertisingService(std::unique_ptr<AdProvider> provider) : provider_(std::move(provider)) {
    if (!provider_) provider_ = std::make_unique<NotSupportedAdProvider>();
}

AdvertisingService::~AdvertisingService() = default;

// Must accept the same names as Install.
bool AdvertisingService::IsKnownProvider(const std::string& provider) {
    return provider.empty() || provider == "none" || provider == "house";
}

bool AdvertisingService::Install(Scene& scene, const std::string& provider, std::string& error) {
    std::unique_ptr<AdProvider> p;
    if (provider.empty() || provider == "none") p = std::make_unique<NotSupportedAdProvider>();
    else if (provider == "house") p = std::make_unique<HouseAdProvider>();
    else {
        error = "--ads: expected \"none\" or \"house\", not \"" + provider + "\"";
        return false;
    }
    if (AdvertisingService* existing = scene.system<AdvertisingService>()) existing->SetProvider(std::move(p));
    else scene.AddSystem(std::make_unique<AdvertisingService>(std::move(p)));
    return true;
}

void AdvertisingService::SetProvider(std::unique_ptr<AdProvider> provider) {
    provider_ = provider ? std::move(provider) : std::make_unique<NotSupportedAdProvider>();
}

void AdvertisingService::Initialize(const std::string& gameId, bool testMode) {
    provider_->Initialize(gameId, testMode);
}

void AdvertisingService::Show() {
    // Tested before taking, since taking uses up the ready advert: a second Show must not spend
    // one that nobody sees.
    if (cardShown_) return;
    if (!provider_->TakeReadyAdvert()) return;
    cardShown_ = true;
}

void AdvertisingService::CloseCard() {
    // A second press before the card is gone is ignored, so the provider hears of each closing
    // once.
    if (!cardShown_) return;
    cardShown_ = false;
    provider_->AdvertClosed();
}

void AdvertisingService::InterfacePhase(Scene& scene) { SyncCard(scene); }
void AdvertisingService::LatePhase(Scene& scene) { SyncCard(scene); }

void AdvertisingService::LevelUnloaded(Scene&) {
    // The card's objects went with the level; an advert on screen counts as closed.
    card_ = ObjectRef();
    // Clearing the flag also keeps SyncCard from building the card again in the next level.
    CloseCard();
}

void AdvertisingService::SyncCard(Scene& scene) {
    GameObject* card = card_.get();
    if (cardShown_ && !card) {
        card_ = AdCard::Build(scene, *this);
    } else if (!cardShown_ && card) {
        if (!card->destroyed()) scene.Destroy(card);
        // Dropped at once, so that a Show before the next sync gets a new card, not the one being
        // destroyed.
        card_ = ObjectRef();
    }
}

}  // namespace ls
