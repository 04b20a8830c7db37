#pragma once
// The two advertising networks as the game reaches them: one serves a bottom banner and
// interstitials, the other ready-made videos. Both are ours and serve the game's own
// house-promotion cards from the backend's content store: each network reads the list of its
// cards (see house_ad_manifest.hpp) and loads a card as a picture bundle through the download
// cache, in the background. Every answer reaches the game on the main thread in a later frame,
// never inside the call; a card that is missing, broken or of the wrong size is a load failure
// with the reason as its message. Shown adverts are drawn over the game (see ad_view.hpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "platform/ads/house_ad_manifest.hpp"

namespace eng {
class World;
}

namespace plat {

class DownloadCache;
class WorkerPool;

class AdNetworks {
public:
    enum class Kind { Banner, Interstitial, Video };
    // What the network reports about one advert, on the main thread.
    struct Events {
        std::function<void()> loaded, opened, closed, leftApplication;
        std::function<void(const std::string& message)> failedToLoad;
    };
    // Where the cards are kept when the app shares no download cache.
    static constexpr const char* kCacheFolderName = "AdCache";

    explicit AdNetworks(eng::World& world);
    ~AdNetworks();

    // The world's layer, made on first use. Its background work stops with shutdown(), which
    // the owner of the adverts calls before the world goes.
    static AdNetworks& of(eng::World& world);
    void shutdown();

    // Each starts reading its network's list of cards; the video network also loads a video.
    void initialise(const std::string& applicationId);
    void initialiseVideo(const std::string& gameId);
    bool isVideoInitialised() const { return !video_.id.empty(); }

    // A banner of the standard size at the bottom of the screen; it shows once its card has
    // loaded, while it is not hidden. A new banner replaces the old one.
    void createBanner(const std::string& unitId, Events events = {});
    bool hasBanner() const { return banner_.has_value(); }
    void showBanner();
    void hideBanner();
    bool isBannerVisible() const { return banner_ && banner_->visible; }
    // Drawn now: created, loaded and not hidden.
    bool isBannerOnScreen() const;

    // Loads a new interstitial in place of the last one; loaded or failedToLoad follows.
    void requestInterstitial(const std::string& unitId, Events events = {});
    // Shows the interstitial that loaded last, and answers whether one was shown. Opened
    // follows; closed when the player closes it.
    bool showInterstitial();
    // Shows the video the video network holds ready, if any, and answers whether one was
    // shown. After it closes the network loads the next one.
    bool showVideo();
    bool isVideoReady() const { return videoCard_.has_value(); }

    // A full-screen advert is up; closing it is what its close button does.
    bool isFullScreenShowing() const { return showing_.up; }
    void closeFullScreen();

    // Adverts asked for so far, of each kind.
    int count(Kind kind) const { return requested_[static_cast<int>(kind)]; }

private:
    struct Card {
        eng::Picture picture;
        HouseAdCard size;
    };
    using CardDone = std::function<void(std::optional<Card>, const std::string& error)>;
    using ManifestDone = std::function<void(const HouseAdManifest*, const std::string& error)>;
    struct Network {
        std::string id;
        std::optional<HouseAdManifest> manifest;
        bool reading = false;
        std::vector<ManifestDone> waiting;
    };
    struct Banner {
        Events events;
        std::optional<Card> card;
        bool visible = true;
        eng::Ref<eng::Object> view;
        std::uint64_t serial = 0;
    };
    struct Interstitial {
        Events events;
        std::optional<Card> card;
        std::uint64_t serial = 0;
    };
    struct Showing {
        Events events;
        bool up = false;
        bool video = false;
    };

    void readManifest(Network& network);
    void withManifest(Network& network, ManifestDone done);
    void loadCard(Network& network, const std::string& unit, CardDone done);
    void loadContent(const HouseAdCard& card, CardDone done);
    void contentUrl(const std::string& key, std::function<void(const std::string& url)> ok,
                    std::function<void(const std::string& error)> failed);
    void later(std::function<void()> fn);
    void updateBannerView();
    void showFullScreen(const Card& card, Events events, bool video);
    void loadVideo();
    DownloadCache& cache();
    WorkerPool& pool();
    void record(Kind kind) { ++requested_[static_cast<int>(kind)]; }

    eng::World& world_;
    bool stopped_ = false;
    Network banners_, video_;
    std::optional<Banner> banner_;
    std::optional<Interstitial> interstitial_;
    std::optional<Card> videoCard_;
    bool videoLoading_ = false;
    Showing showing_;
    eng::Ref<eng::Object> fullScreenView_;
    std::uint64_t serial_ = 0;
    int requested_[3] = {};
    std::unique_ptr<DownloadCache> ownedCache_;
    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace plat
