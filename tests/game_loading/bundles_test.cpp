#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.hpp"
#include "game/market/game_controller.hpp"
#include "loading_world.hpp"

using namespace loadtest;

namespace {

bool logged(const std::string& part) {
    return eng::Log::mentions(part);
}

std::vector<std::string> requestedKeys(const LoadingWorld& w) {
    std::vector<std::string> keys;
    for (const auto& args : w.client.of("GetAssetBundleURL")) keys.push_back(args["Key"].get<std::string>());
    return keys;
}

TEST(Bundles, AHouseIdWithOrWithoutItsVariantNamesOneContentKey) {
    LoadingWorld w(freshDir("variant"));
    w.signIn();
    w.addBundle("hg3c2");
    EXPECT_EQ(w.bundles()->ContentKey("hg3c2_104233"), "android_hg3c2");
    EXPECT_EQ(w.bundles()->ContentKey("hg3c2"), "android_hg3c2");

    w.bundles()->InitAssetBundleCheckAndDownload("hg3c2_104233");
    w.bundles()->InitAssetBundleCheckAndDownload("hg3c2");
    ASSERT_TRUE(w.runUntil([&] { return w.houses()->houseIndexer.count("hg3c2") > 0; }));
    w.runUntil([&] { return w.bundles()->progressAdditions >= 2 * w.bundles()->progressRatio; }, 2);
    EXPECT_EQ(requestedKeys(w), (std::vector<std::string>{"android_hg3c2", "android_hg3c2"}));
    EXPECT_TRUE(eng::Log::contains("InitAssetBundleCheckAndDownload houseid: hg3c2_104233"));
    EXPECT_TRUE(eng::Log::contains("hg3c2"));  // the cut id
    EXPECT_EQ(w.houses()->GetHouse("hg3c2_999999").name, "hg3c2");
    ASSERT_NE(plat::PictureStore::of(w.world).find("hg3c2"), nullptr);
    EXPECT_EQ(plat::PictureStore::of(w.world).find("hg3c2")->width, 8);
}

TEST(Bundles, ListLongerThanTheThresholdMakesEachBundleItsShare) {
    Options o;
    o.bundlesThreshold = 10;
    LoadingWorld w(freshDir("share"), o);
    w.signIn();
    std::vector<std::string> keys;
    for (int level = 1; level <= 7; ++level)
        for (int color = 1; color <= 4 && keys.size() < 25; ++color)
            keys.push_back("hg" + std::to_string(level) + "c" + std::to_string(color));
    ASSERT_EQ(keys.size(), 25u);
    w.addBundles(keys);
    w.bundles()->PriorityPlayfabAssetPaths = keys;

    w.bundles()->UpdateAssetPathListWithPriority();
    EXPECT_EQ(w.bundles()->numberOfAssetsToLoadTheGameThreshold, 25);
    EXPECT_FLOAT_EQ(w.bundles()->progressRatio, 4);

    std::vector<float> seen;
    ASSERT_TRUE(w.runUntil([&] {
        const float p = w.bundles()->progressAdditions;
        if (seen.empty() || seen.back() != p) seen.push_back(p);
        return p >= 100;
    }));
    EXPECT_FLOAT_EQ(seen.back(), 100);
    EXPECT_EQ(w.houses()->houseIndexer.size(), 25u);
    EXPECT_EQ(requestedKeys(w).front(), "android_hg1c1");  // strictly in list order
    EXPECT_EQ(requestedKeys(w).back(), "android_hg7c1");
    ASSERT_TRUE(w.reachedGameplay());
}

// Entries naming one bundle (the player's houses share pictures) fetch it once, and it
// counts for all of them, so the bar still fills.
TEST(Bundles, ABundleNamedByManyEntriesIsFetchedOnceAndCountsForEach) {
    Options o;
    o.bundlesThreshold = 2;
    LoadingWorld w(freshDir("repeats"), o);
    w.signIn();
    w.addBundles({"hg1c1", "hg1c2"});
    w.bundles()->PriorityPlayfabAssetPaths = {"hg1c1", "hg1c2", "hg1c1_123456", "hg1c1"};

    w.bundles()->UpdateAssetPathListWithPriority();
    EXPECT_EQ(w.bundles()->playfabAssetPaths.size(), 4u);
    EXPECT_FLOAT_EQ(w.bundles()->progressRatio, 25);
    ASSERT_TRUE(w.reachedGameplay());
    EXPECT_EQ(requestedKeys(w), (std::vector<std::string>{"android_hg1c1", "android_hg1c2"}));
    EXPECT_FLOAT_EQ(w.bundles()->progressAdditions, 100);
    EXPECT_EQ(w.cache->downloads(), 2u);
}

TEST(Bundles, AnEmptyListFetchesNothing) {
    LoadingWorld w(freshDir("empty"));
    w.signIn();
    w.bundles()->UpdateAssetPathListWithPriority();
    w.frames(30);
    EXPECT_TRUE(requestedKeys(w).empty());
    EXPECT_FLOAT_EQ(w.bundles()->progressAdditions, 0);
    EXPECT_EQ(w.world.sceneName(), "Start");
}

// A download that fails skips only that bundle: it still counts for the bar.
TEST(Bundles, AFailedDownloadSkipsOnlyThatBundle) {
    Options o;
    o.housesToPredict = 4;
    o.bundlesThreshold = 4;
    LoadingWorld w(freshDir("download-fails"), o);
    w.addLevels(1, 1);
    w.signInAndLoad();
    ASSERT_TRUE(w.runUntil([&] { return !w.bundles()->playfabAssetPaths.empty(); }));
    const std::string broken = w.bundles()->playfabAssetPaths[1];
    // Cut short in transit: the digest no longer matches.
    fs::resize_file(w.dir / "content" / ("android_" + broken), 40);

    ASSERT_TRUE(w.reachedGameplay());
    EXPECT_TRUE(logged("WWW download had an error:"));
    EXPECT_TRUE(logged(" at URL : file://"));
    EXPECT_TRUE(logged("android_" + broken));
    EXPECT_EQ(w.houses()->houseIndexer.count(broken), 0u);
    EXPECT_EQ(w.houses()->houseIndexer.size(), 3u);
    EXPECT_FLOAT_EQ(w.bundles()->progressAdditions, 100);
}

// An address that cannot be had ends the list; the loading screen then offers to try again
// and the list goes on from the bundle that failed.
TEST(Bundles, AFailedAddressEndsTheListUntilThePlayerTriesAgain) {
    Options o;
    o.housesToPredict = 4;
    o.bundlesThreshold = 4;
    LoadingWorld w(freshDir("address-fails"), o);
    w.backend.faults().add("GetAssetBundleURL", 0, "", 1, 0);  // the first arrives normally
    w.backend.faults().add("GetAssetBundleURL", 1123, "The service is unavailable", 1);
    w.addLevels(1, 1);
    w.signInAndLoad();

    ASSERT_TRUE(w.runUntil([&] { return w.shown("/Start/Canvas/LoadFailedPopup"); }));
    // The bundle already under way still lands, and the bar catches up with it.
    ASSERT_TRUE(w.runUntil([&] { return w.bundles()->progressAdditions > 0; }));
    w.frames(60);
    EXPECT_TRUE(eng::Log::contains("Get URL Failed error: The service is unavailable", eng::LogLevel::Error));
    EXPECT_TRUE(w.shown("/Start/Canvas/NoInternetPopup"));
    EXPECT_EQ(requestedKeys(w).size(), 2u);  // later bundles are not asked for
    EXPECT_FLOAT_EQ(w.bundles()->progressAdditions, 25);
    EXPECT_FALSE(w.loading()->beginLoading);
    EXPECT_EQ(w.world.sceneName(), "Start");

    ASSERT_TRUE(w.tap("/Start/Canvas/NoInternetPopup/Window/RetryButton"));
    EXPECT_FALSE(w.shown("/Start/Canvas/NoInternetPopup"));
    EXPECT_FALSE(w.shown("/Start/Canvas/LoadFailedPopup"));
    ASSERT_TRUE(w.reachedGameplay());
    EXPECT_EQ(requestedKeys(w).size(), 5u);
    EXPECT_EQ(requestedKeys(w)[1], requestedKeys(w)[2]);  // the failed one again
    EXPECT_EQ(w.houses()->houseIndexer.size(), 4u);
}

// A key the backend has no bundle for does not come back on a retry: it is skipped as a
// failed download is, without the retry message or the no-connection popup.
TEST(Bundles, AContentKeyThatDoesNotExistIsSkipped) {
    Options o;
    o.housesToPredict = 4;
    o.bundlesThreshold = 4;
    LoadingWorld w(freshDir("missing"), o);
    w.addLevels(1, 1);
    w.signInAndLoad();
    ASSERT_TRUE(w.runUntil([&] { return !w.bundles()->playfabAssetPaths.empty(); }));
    const std::string missing = w.bundles()->playfabAssetPaths[1];
    fs::remove(w.dir / "content" / ("android_" + missing));

    ASSERT_TRUE(w.reachedGameplay());
    EXPECT_TRUE(logged("Get URL Failed error: "));
    EXPECT_FALSE(w.shown("/Start/Canvas/LoadFailedPopup"));
    EXPECT_FALSE(w.shown("/Start/Canvas/NoInternetPopup"));
    const auto keys = requestedKeys(w);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "android_" + missing), 1);
    EXPECT_EQ(w.houses()->houseIndexer.count(missing), 0u);
    EXPECT_EQ(w.houses()->houseIndexer.size(), 3u);
    EXPECT_FLOAT_EQ(w.bundles()->progressAdditions, 100);
}

// Replacements during play: only the picture asked for on demand ends on-demand mode.
TEST(Bundles, OnDemandPictureClearsItsEntryAndTheMode) {
    LoadingWorld w(freshDir("on-demand"));
    w.signIn();
    w.addBundles({"hg2c1", "hg2c2"});
    game::BundlesManager& b = *w.bundles();
    b.isOnDemand = true;
    b.onDemandHouseIDs = {"hg2c1"};

    b.InitAssetBundleCheckAndDownload("hg2c2_222222");  // another picture arriving meanwhile
    ASSERT_TRUE(w.runUntil([&] { return w.houses()->houseIndexer.count("hg2c2") > 0; }));
    EXPECT_TRUE(b.isOnDemand);
    EXPECT_EQ(b.onDemandHouseIDs.size(), 1u);

    b.InitAssetBundleCheckAndDownload("hg2c1");
    ASSERT_TRUE(w.runUntil([&] { return w.houses()->houseIndexer.count("hg2c1") > 0; }));
    EXPECT_FALSE(b.isOnDemand);
    EXPECT_TRUE(b.onDemandHouseIDs.empty());
    // With no game scene there is no entry to complete, and it says so.
    EXPECT_TRUE(eng::Log::mentions("AddHouse: no game scene", eng::LogLevel::Error));
}

// In the game scene the arrival hands its combination to the controller and completes the entry.
TEST(Bundles, OnDemandPictureCompletesTheControllersPendingEntry) {
    LoadingWorld w(freshDir("on-demand-controller"));
    w.signIn();
    w.addBundle("hr5c1");
    auto* controller = w.world.createObject("GameController")->AddComponent<game::GameController>();
    w.frames(1);
    game::BundlesManager& b = *w.bundles();
    b.isOnDemand = true;
    b.onDemandHouseIDs = {"hr5c1"};
    eng::Log::clear();
    b.InitAssetBundleCheckAndDownload("hr5c1");
    ASSERT_TRUE(w.runUntil([&] { return !b.isOnDemand; }));
    EXPECT_EQ(controller->houselevel, 5);
    EXPECT_EQ(controller->houseColor, 1);
    EXPECT_EQ(controller->houseCondition, "r");
    EXPECT_FALSE(eng::Log::mentions("AddHouse:", eng::LogLevel::Error));
    // Its generation ran (there is no listing entry to fill in this bare world).
    EXPECT_TRUE(eng::Log::mentions("PostHouseGeneration", eng::LogLevel::Error));
}

}  // namespace
