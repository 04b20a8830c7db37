/*
 * Builds a content folder, a world and an embedded backend, and signs a player in before the
 * constructor returns, so a test can go straight to the ad calls. A test may then change the
 * folder through text and card or by deleting files, initialise a network, and pump frames with
 * runUntil or runFor until answers arrive. What the network reports lands in a Seen, read
 * afterwards. Background work takes real time while the world moves in fixed steps, so both
 * pumping loops wait for work and sleep briefly between frames.
 */
#pragma once
// A signed-in player on the embedded backend, on the virtual clock, whose content folder holds
// two ad networks' lists of cards ("banners" with units "banner" and "full", "videos") and
// their cards, unless a case takes some away.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs.hpp"
#include "game_loading/loading_world.hpp"
#include "platform/ads/ad_networks.hpp"

namespace adtest {

namespace fs = std::filesystem;
using plat::AdNetworks;

inline backend::ServiceSettings contentIn(const fs::path& folder) {
    backend::ServiceSettings s;
    s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    s.contentDir = folder;
    return s;
}

// What a network reported about one advert.
struct Seen {
    int loaded = 0, opened = 0, closed = 0;
    std::vector<std::string> failures;
    // The callbacks capture this, so the Seen must stay in place and outlive the advert that holds
    // them.
    AdNetworks::Events events() {
        AdNetworks::Events e;
        e.loaded = [this] { ++loaded; };
        e.opened = [this] { ++opened; };
        e.closed = [this] { ++closed; };
        e.failedToLoad = [this](const std::string& m) { failures.push_back(m); };
        return e;
    }
    // Counts a load and a failure alike, so a wait for the first answer ends on either outcome.
    int answers() const { return loaded + static_cast<int>(failures.size()); }
};

inline constexpr const char* kBannerList = R"({"cards": {
  "banner": {"content": "card_banner", "width": 64, "height": 10},
  "full": {"content": "card_full", "version": 2, "width": 9, "height": 16}}})";
inline constexpr const char* kVideoList = R"({"cards": {"video": {"content": "card_video", "width": 9, "height": 16}}})";

struct AdWorld {
    explicit AdWorld(const std::string& name)
        : dir(loadtest::freshDir("ads-" + name)),
          world(eng::World::Options{dir / "assets", dir / "data", false, 1798675200}),
          backend(":memory:", world, contentIn(dir / "content")),
          ads(AdNetworks::of(world)) {
        eng::Log::setEcho(false);
        eng::Log::clear();
        world.makeCurrent();
        eng::Prefs::setCurrent(&prefs);
        world.setServiceRef<plat::BackendClient>(&backend);
        fs::create_directories(dir / "content");
        text("banners.json", kBannerList);
        text("videos.json", kVideoList);
        card("card_banner", 64, 10);
        card("card_full", 9, 16);
        card("card_video", 9, 16);
        bool signedIn = false;
        backend.call("SilentlyAuthenticate", {{"deviceId", "ads-" + name}, {"createAccount", true}},
                     [&](const plat::Json&) { signedIn = true; }, nullptr);
        EXPECT_TRUE(runUntil([&] { return signedIn; }));
    }
    // The ads are shut down while world and backend still exist; then the registered pointers to
    // members about to die are cleared. The error code keeps a failed removal from throwing out of
    // the destructor.
    ~AdWorld() {
        ads.shutdown();
        world.setServiceRef<plat::BackendClient>(nullptr);
        eng::Prefs::setCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void text(const std::string& key, const std::string& body) const { loadtest::writeText(dir / "content" / key, body); }
    void card(const std::string& key, int w, int h) const {
        ASSERT_TRUE(plat::writeBundleFile(dir / "content" / key, {key, loadtest::pngOf(90, w, h)}));
    }
    template <class P>
    bool runUntil(P done) {
        // The limit is ten seconds of real time, however many frames that makes. done() is tested
        // first, so a condition that already holds costs no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.awaitOutstandingWork(1.0 / 30);
            world.frame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0 / 30);
    }
    // Frames of game time, with the answers of the background work delivered as they come.
    void runFor(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            world.awaitOutstandingWork(1.0 / 30);
            world.frame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    eng::Object* view(const char* name) const { return world.find(std::string("/") + name); }
    AdNetworks& networks() { return ads; }

    // Members are built in this order: world and backend need dir, backend also takes world, and
    // ads is looked up from world. Destruction runs backwards, so the backend goes before the
    // world it was given.
    fs::path dir;
    eng::Prefs prefs;  // in memory
    eng::World world;
    plat::EmbeddedBackend backend;
    AdNetworks& ads;
};

}  // namespace adtest
