#pragma once
#include <memory>
#include <string>

#include "runtime/ads/AdProvider.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/SceneSystem.h"

namespace ls {

class Scene;

// The game's view of an advertising service: four operations (is it supported here, initialise
// with the game's identifier and test mode, is an advert ready, show it) over a provider chosen
// at start-up. Showing puts a full-screen card with a close button over the interface; the game
// goes on underneath and never waits for the provider.
//
// A scene without the service behaves as if the platform had no advert support.
class AdvertisingService final : public SceneSystem {
public:
    explicit AdvertisingService(std::unique_ptr<AdProvider> provider);
    ~AdvertisingService() override;

    // Adds the service to the scene with the named provider: "" or "none" (not supported, the
    // desktop default) or "house" (local house adverts). A second call swaps the provider.
    // False, with one line in `error`, for an unknown name.
    static bool Install(Scene& scene, const std::string& provider, std::string& error);
    static bool IsKnownProvider(const std::string& provider);

    bool IsSupported() const { return provider_->IsSupported(); }
    void Initialize(const std::string& gameId, bool testMode);
    bool IsReady() const { return provider_->IsReady(); }
    // Shows the ready advert; does nothing when none is ready or one is already on screen.
    void Show();

    // The card is on screen (or will be built at the next interface or late phase).
    bool cardShown() const { return cardShown_; }
    // The card's close button.
    void CloseCard();
    AdProvider& provider() { return *provider_; }
    void SetProvider(std::unique_ptr<AdProvider> provider);

    void InterfacePhase(Scene& scene) override;
    void LatePhase(Scene& scene) override;
    void LevelUnloaded(Scene& scene) override;

private:
    void SyncCard(Scene& scene);

    std::unique_ptr<AdProvider> provider_;
    bool cardShown_ = false;
    ObjectRef card_;  // the card's widget tree while it is on screen
};

}  // namespace ls
