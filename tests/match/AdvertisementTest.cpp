/*
 * Drives an AdvertisementController in a scene that has no advertising service, one installed as
 * "none", or one with a house provider. Each test builds the scene, asks for an advert and steps
 * frames, then reads the service's card state or looks the card up by name. Two clocks matter:
 * loading takes real time, which WaitReady sleeps through, while a delayed show counts the game
 * time that Frame advances.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "match/AdvertisementController.h"
#include "runtime/ads/AdvertisingService.h"
#include "runtime/ads/HouseAdProvider.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"

namespace ls::test {
namespace {

class AdvertTest : public ::testing::Test {
protected:
    Scene scene;
    AdvertisementController* ads = nullptr;
    // Taken before Build moves the provider into the service, which then owns it; stays null after
    // Build(false).
    HouseAdProvider* house = nullptr;

    // The service with the house provider (a short load delay), then the controller's object.
    void Build(bool withHouse) {
        if (withHouse) {
            auto provider = std::make_unique<HouseAdProvider>(std::chrono::milliseconds(20));
            house = provider.get();
            scene.AddSystem(std::make_unique<AdvertisingService>(std::move(provider)));
        }
        Scene::Construction scope(scene);
        ads = scene.CreateObject("Ads")->AddComponent<AdvertisementController>();
    }
    AdvertisingService* service() { return scene.system<AdvertisingService>(); }
    void Frame(float dt = 0.1f) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
    // The provider loads on its own thread; give it time without ever making the game wait.
    bool WaitReady() {
        // Gives up after 400 sleeps of 5 ms, at least 2 s against a load delay of 20 ms. No frame
        // runs meanwhile, so game time stands still.
        for (int i = 0; i < 400 && !service()->IsReady(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return service()->IsReady();
    }
};

TEST_F(AdvertTest, WithoutSupportNothingIsInitialisedAndShowAdsDoesNothing) {
    Build(false);
    ads->ShowAds();
    Frame();
    EXPECT_EQ(scene.FindByName("AdCard"), nullptr);
    std::string error;
    ASSERT_TRUE(AdvertisingService::Install(scene, "none", error));
    EXPECT_FALSE(service()->IsSupported());
    ads->ShowAds();
    Frame();
    EXPECT_FALSE(service()->cardShown());
    EXPECT_FALSE(AdvertisingService::Install(scene, "banner", error));
    EXPECT_NE(error.find("banner"), std::string::npos);
}

TEST_F(AdvertTest, HouseAdvertLoadsOnItsOwnAndShowsACardThatCloses) {
    Build(true);
    ASSERT_TRUE(house->initialized());
    EXPECT_EQ(house->gameId(), "4180511");
    EXPECT_FALSE(house->testMode());
    ads->ShowAds();  // nothing loaded yet: no card, no error
    Frame();
    EXPECT_FALSE(service()->cardShown());

    ASSERT_TRUE(WaitReady());
    ads->ShowAds();
    Frame();
    ASSERT_TRUE(service()->cardShown());
    GameObject* close = scene.FindByName("AdCardClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(house->advertsShown(), 1);
    close->GetComponent<Button>()->Press();
    Frame();
    EXPECT_FALSE(service()->cardShown());
    EXPECT_EQ(scene.FindByName("AdCard"), nullptr);
    ASSERT_TRUE(WaitReady()) << "closing starts loading the next one";
}

TEST_F(AdvertTest, DelayedShowWaitsInGameTimeAndStandsStillWhilePaused) {
    Build(true);
    ASSERT_TRUE(WaitReady());
    ads->StartShowAdsDeley(1.0f);
    scene.SetTimeScale(0.0f);
    // 30 frames of 0.1 s are 3 s of unscaled time, three times the delay, so a countdown that
    // ignored the time scale would show the card here.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(service()->cardShown());
    scene.SetTimeScale(1.0f);
    // 0.8 s of game time is short of the 1 s delay; the four frames after it make 1.2 s. The 0.2 s
    // margins keep rounding of the frame times from mattering.
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_FALSE(service()->cardShown());
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(service()->cardShown());
}

}  // namespace
}  // namespace ls::test
