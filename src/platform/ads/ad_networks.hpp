#pragma once
// The two advertising networks as the game reaches them: one serves a bottom banner and
// interstitials, the other ready-made videos. No network is connected in this build, so
// requests are recorded (the game and its tests can see what was asked) and no advert ever
// loads; the first request says so once in the log.
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace plat {

class AdNetworks {
public:
    enum class Kind { Banner, Interstitial, Video };
    struct Request {
        Kind kind;
        std::string unitId;  // the unit, or the video network's game id
    };

    // The world's layer, made on first use.
    static AdNetworks& of(eng::World& world);

    void initialise(const std::string& applicationId);
    void initialiseVideo(const std::string& gameId);
    bool isVideoInitialised() const { return !videoGameId_.empty(); }

    // A banner of the standard size at the bottom of the screen.
    void createBanner(const std::string& unitId);
    bool hasBanner() const { return hasBanner_; }
    void showBanner();
    void hideBanner();
    bool isBannerVisible() const { return bannerVisible_; }

    void requestInterstitial(const std::string& unitId);
    // Shows the video advert the video network holds ready, if any, and answers whether one
    // was shown: never, without a network.
    bool showVideo();

    const std::vector<Request>& requests() const { return requests_; }
    int count(Kind kind) const;

private:
    void record(Kind kind, std::string unitId);

    std::string applicationId_, videoGameId_;
    bool hasBanner_ = false, bannerVisible_ = false;
    bool noNetworkLogged_ = false;
    std::vector<Request> requests_;
};

}  // namespace plat
