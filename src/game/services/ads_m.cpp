#include "game/services/ads_m.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/ui/bottom_panel.hpp"
#include "game/ui/screen_helper.hpp"
#include "platform/ads/ad_networks.hpp"

namespace game {

plat::AdNetworks& AdsM::networks() { return plat::AdNetworks::of(world()); }

void AdsM::Start() {
    if (!ClaimInstance(this)) return;
    networks().initialise(applicationId);
    if (!networks().isVideoInitialised()) networks().initialiseVideo(androidId);
    world().setServiceRef<AdBanner>(this);
    registered_ = true;
}

void AdsM::OnDestroy() {
    if (!registered_) return;
    if (world().service<AdBanner>() == this) world().setServiceRef<AdBanner>(nullptr);
    // The banner goes with the service that showed it.
    bannerShown_ = false;
    toHideOnBanner_.clear();
}

void AdsM::RequestAdBanner() {
    if (ScreenHelper::ScreensOpen() == 0) createBanner();
}

void AdsM::createBanner() {
    networks().createBanner(bannerUnitId);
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
    for (auto& o : toHideOnBanner_) eng::SetActiveSelf(o.get(), true);
    BottomPanel::Reposition(false);
    bannerShown_ = false;
}

void AdsM::RequestInterstitial() {
    if (selectedAdNetwork == AdNetwork::video) {
        eng::Log::error("Show video");
        networks().showVideo();  // a video that is not ready is skipped
        return;
    }
    networks().requestInterstitial(interstitialUnitId);
}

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
}

void HideDuringBanner::Awake() {
    if (AdsM::BannerShown()) object().SetActive(false);
    AdsM::ToHideOnBanner().push_back(eng::Ref<eng::Object>(&object()));
}

void HideDuringBanner::OnDestroy() {
    std::erase_if(AdsM::ToHideOnBanner(), [&](const eng::Ref<eng::Object>& o) { return !o || o.get() == &object(); });
}

ENG_COMPONENT(AdsM);
ENG_COMPONENT(HideDuringBanner);

}  // namespace game
