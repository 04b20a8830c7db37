#include "platform/ads/ad_networks.hpp"

#include <algorithm>
#include <memory>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace plat {

AdNetworks& AdNetworks::of(eng::World& world) {
    if (auto* s = world.service<AdNetworks>()) return *s;
    return world.setService(std::make_unique<AdNetworks>(world));
}

void AdNetworks::initialise(const std::string& applicationId) { applicationId_ = applicationId; }

void AdNetworks::initialiseVideo(const std::string& gameId) { videoGameId_ = gameId; }

void AdNetworks::createBanner(const std::string& unitId, Events events) {
    hasBanner_ = true;
    bannerVisible_ = true;
    record(Kind::Banner, unitId);
    failLater(std::move(events));
}

void AdNetworks::showBanner() { bannerVisible_ = hasBanner_; }

void AdNetworks::hideBanner() { bannerVisible_ = false; }

void AdNetworks::requestInterstitial(const std::string& unitId, Events events) {
    record(Kind::Interstitial, unitId);
    failLater(std::move(events));
}

bool AdNetworks::showInterstitial() { return false; }

void AdNetworks::failLater(Events events) {
    if (!events.failedToLoad) return;
    world_.post([failed = std::move(events.failedToLoad)] { failed(kNoNetwork); });
}

bool AdNetworks::showVideo() {
    record(Kind::Video, videoGameId_);
    return false;
}

int AdNetworks::count(Kind kind) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.kind == kind; }));
}

void AdNetworks::record(Kind kind, std::string unitId) {
    if (!noNetworkLogged_) {
        noNetworkLogged_ = true;
        eng::Log::info("Ads: no advertising network is connected; requests are recorded and no advert is shown");
    }
    requests_.push_back({kind, std::move(unitId)});
}

}  // namespace plat
