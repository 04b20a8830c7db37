#pragma once
// The two advertising networks as the game reaches them: one serves a bottom banner and
// interstitials, the other ready-made videos. No network is connected in this build, so
// requests are recorded (the game and its tests can see what was asked) and no advert ever
// loads: each banner or interstitial request fails in a later frame, as a network without
// an advert answers; the first request says so once in the log.
#include <functional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace plat {

class AdNetworks {
public:
    enum class Kind { Banner, Interstitial, Video };
    // What the network reports about one advert, on the main thread.
    struct Events {
        std::function<void()> loaded, opened, closed, leftApplication;
        std::function<void(const std::string& message)> failedToLoad;
    };
    static constexpr const char* kNoNetwork = "no advertising network is connected";

    explicit AdNetworks(eng::World& world) : world_(world) {}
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
    void createBanner(const std::string& unitId, Events events = {});
    bool hasBanner() const { return hasBanner_; }
    void showBanner();
    void hideBanner();
    bool isBannerVisible() const { return bannerVisible_; }

    void requestInterstitial(const std::string& unitId, Events events = {});
    // Shows the interstitial that loaded last, and answers whether one was shown: never,
    // without a network.
    bool showInterstitial();
    // Shows the video advert the video network holds ready, if any, and answers whether one
    // was shown: never, without a network.
    bool showVideo();

    const std::vector<Request>& requests() const { return requests_; }
    int count(Kind kind) const;

private:
    void record(Kind kind, std::string unitId);
    void failLater(Events events);

    eng::World& world_;

    std::string applicationId_, videoGameId_;
    bool hasBanner_ = false, bannerVisible_ = false;
    bool noNetworkLogged_ = false;
    std::vector<Request> requests_;
};

}  // namespace plat
