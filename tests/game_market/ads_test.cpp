// The ad service on the banner network's interstitials: what it does on each of the network's
// events, with the house cards served from the content store.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/button.hpp"
#include "game/services/ads_m.hpp"
#include "game/ui/sounds_controller.hpp"
#include "platform/ads/ad_view.hpp"
#include "platform_ads/ad_world.hpp"

namespace {

using namespace game;

struct AdService : adtest::AdWorld {
    explicit AdService(const std::string& name) : AdWorld(name) {
        eng::Object* sounds = world.createObject("Sounds");
        // The object stays inactive while it is wired: the controller has to find musicAudioSource
        // already set when SetActive(true) wakes it. The Ads object below follows the same order,
        // so that AdsM wakes with its three ids and the banner network chosen.
        sounds->SetActive(false);
        auto* controller = sounds->AddComponent<SoundsController>();
        music = world.createObject("Music", sounds)->AddComponent<eng::AudioSource>();
        controller->musicAudioSource = music;
        sounds->SetActive(true);
        eng::Object* o = world.createObject("Ads");
        o->SetActive(false);
        service = o->AddComponent<AdsM>();
        service->applicationId = "banners";
        service->interstitialUnitId = "full";
        service->androidId = "videos";
        service->selectedAdNetwork = AdNetwork::banner;
        o->SetActive(true);
        frames(1);
    }
    // Null while no full-screen view exists, so a test has to check the result before it presses
    // the button.
    eng::Button* closeButton() const {
        eng::Object* view = world.find(std::string("/") + plat::kFullScreenViewName);
        return view ? view->Find("CloseButton")->GetComponent<eng::Button>() : nullptr;
    }
    eng::AudioSource* music;
    AdsM* service;
};

TEST(AdsM, ALoadedInterstitialIsShownAtOnceAndSilencesTheGameUntilThePlayerClosesIt) {
    AdService s("adsm-interstitial");
    s.service->RequestInterstitial();
    // Nothing in the test asks for the ad to be shown; the service does that itself once loading
    // is reported. The music is still audible at that point, because the mute comes with the
    // opened event, which arrives a frame later.
    ASSERT_TRUE(s.runUntil([&] { return s.networks().isFullScreenShowing(); }));
    EXPECT_TRUE(eng::Log::contains("HandleAdLoaded event received"));
    EXPECT_FALSE(s.music->mute);
    s.frames(1);
    EXPECT_TRUE(eng::Log::contains("HandleAdOpened event received"));
    EXPECT_TRUE(s.music->mute);

    ASSERT_NE(s.closeButton(), nullptr);
    ASSERT_TRUE(s.closeButton()->Press());
    s.frames(1);
    EXPECT_TRUE(eng::Log::contains("HandleAdClosed event received"));
    EXPECT_FALSE(s.music->mute);
    EXPECT_FALSE(eng::Log::mentions("HandleFailedToReceiveAd"));
}

}  // namespace
