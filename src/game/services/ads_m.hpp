#pragma once
// The adverts: a banner at the bottom of the game screen while no full screen is open, and a
// full-screen advert at a few moments (a game scene start after the first, a sale, a rent
// collection). The two networks are reached through the platform's ad layer, which serves the
// game's own house-promotion cards.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/common/single_instance.hpp"
#include "game/profile/build_settings.hpp"
#include "game/ui/ad_banner.hpp"

namespace plat {
class AdNetworks;
}

namespace game {

// Which network serves the full-screen adverts.
enum class AdNetwork { banner = 0, video = 1 };

class AdsM : public eng::Component, public SingleInstance<AdsM>, public AdBanner {
public:
    std::string applicationId = kAdApplicationId;
    std::string bannerUnitId = kAdBannerUnitId;
    std::string interstitialUnitId = kAdInterstitialUnitId;
    std::string androidId = kAdVideoGameId;  // the video network's game id
    AdNetwork selectedAdNetwork = AdNetwork::video;

    // Whether the banner is up, and what hides while it is; shared by every scene.
    static bool BannerShown() { return bannerShown_; }
    static std::vector<eng::Ref<eng::Object>>& ToHideOnBanner() { return toHideOnBanner_; }

    void Start() override;
    void OnDestroy() override;

    // Creates the banner, unless a full screen is open (its closing shows the banner then).
    void RequestAdBanner();
    void ShowBanner() override;
    void HideBanner() override;
    void RequestInterstitial();

    // What the banner network reports about an interstitial.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    static void describe(eng::Describe<AdsM>& d);

private:
    plat::AdNetworks& networks();
    void createBanner();
    void bannerShownStep();
    void bannerHiddenStep();

    bool registered_ = false;
    inline static bool bannerShown_ = false;
    inline static std::vector<eng::Ref<eng::Object>> toHideOnBanner_;
};

// Marks an object that hides while the banner is up.
struct HideDuringBanner : eng::Component {
    void Awake() override;
    void OnDestroy() override;
    static void describe(eng::Describe<HideDuringBanner>&) {}
};

}  // namespace game
