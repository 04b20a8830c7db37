/*
 * Shows the banner and the full-screen adverts through the platform's ad layer and adapts the game
 * around them. Start claims the single instance and registers it as the world's banner service.
 * Each banner change ends in a shown or hidden step, which toggles the listed objects, moves the
 * bottom panel and records the state. Objects carrying HideDuringBanner enter and leave that
 * shared list themselves.
 */
#include "game/services/ads_m.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/ui/bottom_panel.hpp"
#include "game/ui/screen_helper.hpp"
#include "game/ui/sounds_controller.hpp"
#include "platform/ads/ad_networks.hpp"

namespace game {

plat::AdNetworks& AdsM::networks() { return plat::AdNetworks::of(world()); }

void AdsM::Start() {
    // A second instance returns before registering, so registered_ stays false and its OnDestroy
    // leaves the networks and the shared list alone.
    if (!ClaimInstance(this)) return;
    networks().initialise(applicationId);
    if (!networks().isVideoInitialised()) networks().initialiseVideo(androidId);
    world().setServiceRef<AdBanner>(this);
    registered_ = true;
}

void AdsM::OnDestroy() {
    if (!registered_) return;
    // The service entry is cleared only while it still points here, so another banner service set
    // since then is kept.
    if (world().service<AdBanner>() == this) world().setServiceRef<AdBanner>(nullptr);
    // Their loads post into the world: they stop while it still stands.
    if (auto* ads = world().service<plat::AdNetworks>()) ads->shutdown();
    // The banner goes with the service that showed it.
    bannerShown_ = false;
    // The list and the flag are static and outlive this component, so they are emptied by hand.
    toHideOnBanner_.clear();
}

void AdsM::RequestAdBanner() {
    if (ScreenHelper::ScreensOpen() == 0) createBanner();
}

void AdsM::createBanner() {
    // The callbacks test this reference before use, since a network reply can come after the
    // component is gone.
    eng::Ref<AdsM> self(this);
    plat::AdNetworks::Events events;
    // Loaded and opened share one reaction; running it twice sets the same values again.
    events.loaded = events.opened = [self] {
        if (self) self->bannerShownStep();
    };
    events.closed = [self] {
        if (self) self->bannerHiddenStep();
    };
    // A banner that fails to load changes nothing: the shown step has run already.
    events.failedToLoad = [](const std::string&) {};
    networks().createBanner(bannerUnitId, std::move(events));
    // The layout changes at once, without waiting for the load to be reported.
    bannerShownStep();
}

void AdsM::ShowBanner() {
    if (!networks().hasBanner()) {
        createBanner();
        return;
    }
    networks().showBanner();
    bannerShownStep();
}

// The hidden step runs even when no banner exists, so the listed objects and the bottom panel
// return to their places either way.
void AdsM::HideBanner() {
    if (networks().hasBanner()) networks().hideBanner();
    bannerHiddenStep();
}

void AdsM::bannerShownStep() {
    for (auto& o : toHideOnBanner_) eng::SetActiveSelf(o.get(), false);
    BottomPanel::Reposition(true);
    bannerShown_ = true;
}

void AdsM::bannerHiddenStep() {
    // Every listed object is switched on, whatever its state was before the banner came up.
    for (auto& o : toHideOnBanner_) eng::SetActiveSelf(o.get(), true);
    BottomPanel::Reposition(false);
    bannerShown_ = false;
}

// Either plays a video straight away or asks for an interstitial, which is shown later, once
// HandleOnAdLoaded runs.
void AdsM::RequestInterstitial() {
    if (selectedAdNetwork == AdNetwork::video) {
        eng::Log::error("Show video");
        networks().showVideo();  // a video that is not ready is skipped
        return;
    }
    eng::Ref<AdsM> self(this);
    // Turns a handler into a callback that does nothing once the component is gone.
    auto reply = [self](void (AdsM::*handle)()) {
        return [self, handle] {
            if (self) (self.get()->*handle)();
        };
    };
    plat::AdNetworks::Events events;
    events.loaded = reply(&AdsM::HandleOnAdLoaded);
    events.opened = reply(&AdsM::HandleOnAdOpened);
    events.closed = reply(&AdsM::HandleOnAdClosed);
    events.leftApplication = reply(&AdsM::HandleOnAdLeavingApplication);
    events.failedToLoad = [self](const std::string& message) {
        if (self) self->HandleOnAdFailedToLoad(message);
    };
    networks().requestInterstitial(interstitialUnitId, std::move(events));
}

void AdsM::HandleOnAdLoaded() {
    eng::Log::debug("HandleAdLoaded event received");
    networks().showInterstitial();
}

void AdsM::HandleOnAdFailedToLoad(const std::string& message) {
    eng::Log::debug("HandleFailedToReceiveAd event received with message: " + message);
}

// Sound is muted from here until HandleOnAdClosed unmutes it.
void AdsM::HandleOnAdOpened() {
    if (auto* sounds = SoundsController::Instance()) sounds->MuteAll();
    eng::Log::debug("HandleAdOpened event received");
}

void AdsM::HandleOnAdClosed() {
    if (auto* sounds = SoundsController::Instance()) sounds->UnmuteAll();
    eng::Log::debug("HandleAdClosed event received");
}

void AdsM::HandleOnAdLeavingApplication() { eng::Log::debug("HandleAdLeftApplication event received"); }

void AdsM::describe(eng::Describe<AdsM>& d) {
    d.field("applicationId", &AdsM::applicationId);
    d.field("bannerUnitId", &AdsM::bannerUnitId);
    d.field("interstitialUnitId", &AdsM::interstitialUnitId);
    d.field("androidId", &AdsM::androidId);
    d.field("selectedAdNetwork", &AdsM::selectedAdNetwork);
    d.method("RequestAdBanner", &AdsM::RequestAdBanner);
    d.method("ShowBanner", &AdsM::ShowBanner);
    d.method("HideBanner", &AdsM::HideBanner);
    d.method("RequestInterstitial", &AdsM::RequestInterstitial);
    d.method("HandleOnAdLoaded", &AdsM::HandleOnAdLoaded);
    d.method("HandleOnAdFailedToLoad", &AdsM::HandleOnAdFailedToLoad);
    d.method("HandleOnAdOpened", &AdsM::HandleOnAdOpened);
    d.method("HandleOnAdClosed", &AdsM::HandleOnAdClosed);
    d.method("HandleOnAdLeavingApplication", &AdsM::HandleOnAdLeavingApplication);
}

void HideDuringBanner::Awake() {
    // The shown step reaches only objects already listed, so one that wakes while the banner is up
    // has to hide itself.
    if (AdsM::BannerShown()) object().SetActive(false);
    AdsM::ToHideOnBanner().push_back(eng::Ref<eng::Object>(&object()));
}

void HideDuringBanner::OnDestroy() {
    // References that have gone null are dropped in the same pass, so they don't pile up in the
    // shared list.
    std::erase_if(AdsM::ToHideOnBanner(), [&](const eng::Ref<eng::Object>& o) { return !o || o.get() == &object(); });
}

ENG_COMPONENT(AdsM);
ENG_COMPONENT(HideDuringBanner);

}  // namespace game
