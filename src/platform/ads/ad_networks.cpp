/*
 * Carries each advert from a unit id to a picture on screen through a chain of callbacks: the
 * network's list is read once and kept, the unit's card is found in it, the backend gives the
 * address of the card's bundle, and the download cache loads it. Every request enters this chain
 * through later(), so even an immediate failure reaches the game after its call has returned.
 * Requests for a banner or an interstitial carry a serial number, which lets a slow answer for a
 * replaced advert be dropped. Interstitials and videos share one full-screen view, so only one of
 * them is up at a time.
 */
#include "platform/ads/ad_networks.hpp"

#include "engine/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/world.hpp"
#include "platform/ads/ad_view.hpp"
#include "platform/backend/backend_client.hpp"
#include "platform/download_cache/download_cache.hpp"
#include "platform/web/picture_store.hpp"
#include "platform/web/url_fetch.hpp"
#include "platform/web/worker_pool.hpp"

namespace plat {
namespace {

struct ManifestRead {
    std::optional<HouseAdManifest> manifest;
    std::string error;
};

// Run by the worker pool, so it works from its argument alone and hands everything back by value;
// no member of AdNetworks is touched here.
ManifestRead fetchManifest(const std::string& url) {
    ManifestRead out;
    FetchLimits limits;
    limits.maxBodyBytes = kHouseAdMaxManifestBytes;
    const WebResponse reply = fetchUrl(url, limits);
    if (!reply.ok()) {
        out.error = reply.error;
        return out;
    }
    out.manifest = readHouseAdManifest(reply.body, &out.error);
    return out;
}

}  // namespace

AdNetworks::AdNetworks(eng::World& world) : world_(world) {}

AdNetworks::~AdNetworks() { shutdown(); }

AdNetworks& AdNetworks::of(eng::World& world) {
    if (auto* s = world.service<AdNetworks>()) return *s;
    return world.setService(std::make_unique<AdNetworks>(world));
}

// The flag goes up first, so an answer that arrives while the pool or the cache is stopping finds
// it set and does nothing. A shared cache is left running, since it belongs to the world. The
// destructor calls this again, so it has to bear being run twice.
void AdNetworks::shutdown() {
    stopped_ = true;
    if (pool_) pool_->shutdown();
    if (ownedCache_) ownedCache_->shutdown();
}

// The shared cache is looked up on each call, so one registered with the world later is used from
// then on, even if an own cache was already made.
DownloadCache& AdNetworks::cache() {
    if (auto* shared = world_.service<DownloadCache>()) return *shared;
    if (!ownedCache_) {
        const auto& data = world_.options().dataDir;
        ownedCache_ = std::make_unique<DownloadCache>(data.empty() ? std::filesystem::path() : data / kCacheFolderName,
                                                      world_);
    }
    return *ownedCache_;
}

WorkerPool& AdNetworks::pool() {
    if (!pool_) pool_ = std::make_unique<WorkerPool>(world_, 1);
    return *pool_;
}

// The flag is tested when the work runs, not when it is posted, so work still queued at shutdown
// is dropped. fn must not be empty; callers with an optional event test it first.
void AdNetworks::later(std::function<void()> fn) {
    world_.post([this, fn = std::move(fn)] {
        if (!stopped_) fn();
    });
}

// ---- reading the cards ----

void AdNetworks::contentUrl(const std::string& key, std::function<void(const std::string&)> ok,
                            std::function<void(const std::string&)> failed) {
    // Calls one of ok and failed, or neither once the layer has stopped. Without a backend, failed
    // runs before this returns, which callers must allow for.
    BackendClient* backend = world_.service<BackendClient>();
    if (!backend) return failed("the content store cannot be reached");
    backend->call(
        "GetAssetBundleURL", Json{{"Key", key}},
        [this, ok, failed](const Json& reply) {
            if (stopped_) return;
            // A reply that is not an object is given the end iterator, so a single test below
            // covers a wrong type, a missing field and an empty address.
            const auto url = reply.is_object() ? reply.find("URL") : reply.end();
            if (url == reply.end() || !url->is_string() || url->get<std::string>().empty())
                failed("the content store gave no address");
            else
                ok(url->get<std::string>());
        },
        [this, key, failed](const BackendError& error) {
            if (!stopped_) failed("the content store did not give " + key + ": " + error.message);
        });
}

// Starts one read on behalf of everyone in network.waiting. The callbacks keep a reference to the
// network, which holds because both networks are members of this object.
void AdNetworks::readManifest(Network& network) {
    network.reading = true;
    auto finish = [this, &network](const HouseAdManifest* manifest, const std::string& error) {
        network.reading = false;
        if (manifest) network.manifest = *manifest;
        // The queue is taken out before anyone is called, so each waiter is answered once and the
        // list being walked cannot change.
        auto waiting = std::move(network.waiting);
        network.waiting.clear();
        // Waiters get a pointer to the network's own copy, not to the result of the read, which is
        // gone after the callback.
        for (auto& done : waiting) done(network.manifest ? &*network.manifest : nullptr, error);
    };
    contentUrl(
        houseAdManifestKey(network.id),
        [this, finish](const std::string& url) {
            pool().run<ManifestRead>([url] { return fetchManifest(url); },
                                     [this, finish](ManifestRead read) {
                                         if (stopped_) return;
                                         // The text is built even when the read succeeded, so
                                         // receivers must judge by the pointer and not by whether
                                         // the error is empty.
                                         finish(read.manifest ? &*read.manifest : nullptr,
                                                "the list of adverts could not be read: " + read.error);
                                     });
        },
        [finish](const std::string& error) { finish(nullptr, error); });
}

// A list that could not be read is read again by the next request. The work starts in a later
// frame, never inside the game's call: the game may ask while its world is being taken down.
void AdNetworks::withManifest(Network& network, ManifestDone done) {
    later([this, &network, done = std::move(done)] {
        // Checked when the work runs, so an initialise() made after the request but in the same
        // frame still counts.
        if (network.id.empty()) return done(nullptr, "the advertising network has not been initialised");
        if (network.manifest) return done(&*network.manifest, "");
        // Queued before the read starts, because readManifest() can fail on the spot when there is
        // no backend, and this request must be answered then too. Requests that come during a read
        // only join the queue: initialising and creating a banner in one frame costs one fetch.
        network.waiting.push_back(done);
        if (!network.reading) readManifest(network);
    });
}

void AdNetworks::loadCard(Network& network, const std::string& unit, CardDone done) {
    withManifest(network, [this, unit, done](const HouseAdManifest* manifest, const std::string& error) {
        if (!manifest) return done(std::nullopt, error);
        const HouseAdCard* card = manifest->find(unit);
        if (!card) return done(std::nullopt, "no advert for unit " + unit);
        loadContent(*card, done);
    });
}

// The card is copied into the callbacks, because the manifest it came from may be replaced before
// the bundle arrives.
void AdNetworks::loadContent(const HouseAdCard& card, CardDone done) {
    contentUrl(
        card.content,
        [this, card, done](const std::string& url) {
            cache().loadOrDownload(url, card.content, card.version, [this, card, done](BundleLoad load) {
                if (stopped_) return;
                // A discarded copy is only logged; whether the load succeeded is decided by the
                // bundle alone.
                if (!load.discarded.empty())
                    eng::Log::error("Download cache: discarded " + card.content + ": " + load.discarded);
                if (!load.bundle) return done(std::nullopt, "the card " + card.content + " did not load: " + load.error);
                const StoredPicture& p = load.bundle->picture;
                // The size must match exactly: a card listed as 1080x170 whose picture is 1080x171
                // is refused. The banner's height is worked out from the listed size, so a
                // mismatch would show a distorted card.
                if (p.width != card.width || p.height != card.height)
                    return done(std::nullopt, "the card " + card.content + " is " + std::to_string(p.width) + "x" +
                                                  std::to_string(p.height) + ", not " + std::to_string(card.width) +
                                                  "x" + std::to_string(card.height));
                // p refers to the picture that is moved away here, so it must not be read after
                // this line.
                const eng::Picture picture = PictureStore::of(world_).add(load.bundle->key, std::move(load.bundle->picture));
                done(Card{picture, card}, "");
            });
        },
        [done](const std::string& error) { done(std::nullopt, error); });
}

// ---- the networks ----

void AdNetworks::initialise(const std::string& applicationId) {
    // Repeating the same id keeps the list already read. Another id drops it, but leaves an
    // existing banner or interstitial as it is.
    if (banners_.id == applicationId) return;
    banners_ = Network{};
    banners_.id = applicationId;
    // The empty callback only warms the list up. A failure here is not reported; the next request
    // reads again and reports its own.
    if (!applicationId.empty()) withManifest(banners_, [](const HouseAdManifest*, const std::string&) {});
}

// Unlike initialise(), the same id is not skipped: the list and any video held ready are dropped
// each time.
void AdNetworks::initialiseVideo(const std::string& gameId) {
    video_ = Network{};
    video_.id = gameId;
    videoCard_.reset();
    if (!gameId.empty()) loadVideo();
}

void AdNetworks::loadVideo() {
    // One load at a time; the callback clears the flag on success and on failure alike, so a
    // failed load does not block the next.
    if (videoLoading_ || stopped_) return;
    videoLoading_ = true;
    loadCard(video_, kHouseAdVideoUnit, [this](std::optional<Card> card, const std::string&) {
        videoLoading_ = false;
        // A video that did not load is simply not ready; the next show tries again.
        if (card) videoCard_ = std::move(card);
    });
}

void AdNetworks::createBanner(const std::string& unitId, Events events) {
    record(Kind::Banner);
    if (banner_ && banner_->view) world_.Destroy(banner_->view.get());
    // The new banner starts visible even if the old one was hidden. Its serial is also captured by
    // the callback: if banner 1 is replaced by banner 2 before its card arrives, 1 no longer
    // matches 2 and the late card is dropped without any event.
    banner_ = Banner{std::move(events), std::nullopt, true, {}, ++serial_};
    loadCard(banners_, unitId, [this, serial = serial_](std::optional<Card> card, const std::string& error) {
        if (!banner_ || banner_->serial != serial) return;
        if (!card) {
            if (banner_->events.failedToLoad) banner_->events.failedToLoad(error);
            return;
        }
        banner_->card = std::move(card);
        // The view is brought up to date before the event, so a loaded handler already sees the
        // banner on screen unless it was hidden.
        updateBannerView();
        if (banner_->events.loaded) banner_->events.loaded();
    });
}

void AdNetworks::showBanner() {
    if (!banner_) return;
    banner_->visible = true;
    updateBannerView();
}

void AdNetworks::hideBanner() {
    if (!banner_) return;
    banner_->visible = false;
    updateBannerView();
}

bool AdNetworks::isBannerOnScreen() const { return banner_ && banner_->view && banner_->view->activeSelf(); }

// Called after each change of card or visibility, in whichever order they come. A banner hidden
// before its card arrives gets no view until it is shown; after that, hiding only deactivates the
// view.
void AdNetworks::updateBannerView() {
    if (!banner_ || !banner_->card) return;
    if (!banner_->view && banner_->visible)
        banner_->view = makeBannerView(world_, banner_->card->picture, banner_->card->size.width,
                                       banner_->card->size.height);
    if (banner_->view) banner_->view->SetActive(banner_->visible);
}

void AdNetworks::requestInterstitial(const std::string& unitId, Events events) {
    record(Kind::Interstitial);
    // The previous interstitial is given up at once, even a loaded one, so nothing can be shown
    // until the new card arrives. After a failure the entry stays without a card and
    // showInterstitial() answers false.
    interstitial_ = Interstitial{std::move(events), std::nullopt, ++serial_};
    loadCard(banners_, unitId, [this, serial = serial_](std::optional<Card> card, const std::string& error) {
        if (!interstitial_ || interstitial_->serial != serial) return;
        if (!card) {
            if (interstitial_->events.failedToLoad) interstitial_->events.failedToLoad(error);
            return;
        }
        interstitial_->card = std::move(card);
        if (interstitial_->events.loaded) interstitial_->events.loaded();
    });
}

bool AdNetworks::showInterstitial() {
    if (!interstitial_ || !interstitial_->card || isFullScreenShowing()) return false;
    Interstitial shown = std::move(*interstitial_);
    interstitial_.reset();  // each one is shown once
    showFullScreen(*shown.card, std::move(shown.events), false);
    return true;
}

bool AdNetworks::showVideo() {
    // Videos are counted for each attempt to show one, including refused ones; banners and
    // interstitials are counted when requested.
    record(Kind::Video);
    if (!videoCard_ || isFullScreenShowing()) {
        loadVideo();
        return false;
    }
    Card card = std::move(*videoCard_);
    videoCard_.reset();
    showFullScreen(card, {}, true);
    return true;
}

// One view serves every full-screen advert, kept hidden between them.
void AdNetworks::showFullScreen(const Card& card, Events events, bool video) {
    if (!fullScreenView_) fullScreenView_ = makeFullScreenView(world_, card.picture, [this] { closeFullScreen(); });
    // The view was built with the first advert's picture, so later ones must swap it. The name has
    // to match the child made in makeFullScreenView().
    if (eng::Object* shown = fullScreenView_->Find("Card")) shown->GetComponent<eng::Image>()->sprite = card.picture;
    fullScreenView_->SetActive(true);
    showing_ = Showing{std::move(events), true, video};
    if (auto opened = showing_.events.opened) later(opened);
}

void AdNetworks::closeFullScreen() {
    // A second close, such as a double tap on the button, ends here and sends no second event.
    if (!showing_.up) return;
    Showing closing = std::move(showing_);
    // Moving out the events leaves the up flag as it was, so it has to be cleared by this
    // assignment; otherwise no further full-screen advert could be shown.
    showing_ = Showing{};
    if (fullScreenView_) fullScreenView_->SetActive(false);
    if (closing.events.closed) later(closing.events.closed);
    if (closing.video) loadVideo();
}

}  // namespace plat
