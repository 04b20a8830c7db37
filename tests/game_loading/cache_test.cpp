#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "loading_world.hpp"

using namespace loadtest;

namespace {

// A returning player: the backend and the credentials are on disk, so the second start signs
// in as the same player, who has two houses in progress.
Options returning() {
    Options o;
    o.keepBackend = true;
    return o;
}

TEST(DownloadCache, SecondStartLoadsEveryBundleFromDiskWithoutADownload) {
    const fs::path dir = freshDir("second-start");
    std::vector<std::string> firstList;
    std::map<std::string, std::vector<std::uint8_t>> firstPictures;
    {
        // This world closes with its block, before the second one opens the same database and
        // cache folder.
        LoadingWorld w(dir, returning());
        w.addLevels(1, 4);
        w.signIn();
        // Stored between sign-in and loading, so the two houses are already the player's when the
        // bundle list is made.
        w.store({{"hr2c3_123456i0", "{}"}, {"hg4c1_654321i1", "{}"}});
        w.loading()->BeginLoading();
        ASSERT_TRUE(w.reachedGameplay());
        firstList = w.bundles()->playfabAssetPaths;
        EXPECT_EQ(w.cache->downloads(), firstList.size());
        EXPECT_EQ(w.cache->cacheLoads(), 0u);
        for (const auto& key : firstList) firstPictures[key] = plat::PictureStore::of(w.world).find(key)->png;
    }
    {
        LoadingWorld w(dir, returning());
        w.addLevels(1, 4);  // the server's copies change; the cached ones are what load
        // Shade 200 in place of the default 60 gives the served pictures other bytes, so the
        // comparison below would fail if a picture came from the server.
        for (const auto& key : firstList) w.addBundle(key, 200);
        w.signInAndLoad();
        ASSERT_TRUE(w.reachedGameplay());
        EXPECT_EQ(w.bundles()->playfabAssetPaths, firstList);
        EXPECT_EQ(w.cache->downloads(), 0u);
        EXPECT_EQ(w.cache->cacheLoads(), firstList.size());
        for (const auto& key : firstList) {
            ASSERT_EQ(w.houses()->houseIndexer.count(key), 1u) << key;
            EXPECT_EQ(plat::PictureStore::of(w.world).find(key)->png, firstPictures[key]) << key;
        }
    }
}

TEST(DownloadCache, ACorruptCachedBundleIsDiscardedAndDownloadedAgain) {
    const fs::path dir = freshDir("corrupt-entry");
    std::string damaged;
    {
        LoadingWorld w(dir);
        w.addLevels(1, 2);
        w.signInAndLoad();
        ASSERT_TRUE(w.reachedGameplay());
        damaged = w.bundles()->playfabAssetPaths.front();
    }
    // Spells out the cache's layout: a folder named by the content key, prefix included, and in it
    // a file named by the version, which the scene sets to 1.
    const fs::path entry = dir / "data" / "DownloadCache" / ("android_" + damaged) / "v1";
    ASSERT_TRUE(fs::exists(entry));
    {
        // Opening for reading and writing keeps the existing bytes, where output alone would empty
        // the file. Only the byte at offset 30 is overwritten and the length stays the same, so
        // the size cannot reveal the damage.
        std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(30);
        f.put('\x7f');
    }
    LoadingWorld w(dir);
    w.addLevels(1, 2);
    w.signInAndLoad();
    ASSERT_TRUE(w.reachedGameplay());
    EXPECT_EQ(w.cache->discards(), 1u);
    EXPECT_EQ(w.cache->downloads(), 1u);
    // With the same seed and levels the second list is expected to name the bundles of the first,
    // so all but the damaged one come from disk.
    EXPECT_EQ(w.cache->cacheLoads(), w.bundles()->playfabAssetPaths.size() - 1);
    EXPECT_TRUE(eng::Log::mentions("Download cache: discarded android_" + damaged, eng::LogLevel::Error));
    EXPECT_EQ(w.houses()->houseIndexer.count(damaged), 1u);
    // The fresh copy is whole again.
    EXPECT_TRUE(plat::readBundleFile(entry).has_value());
}

// The cache on its own: shared fetches, versions, names it will not keep.
struct CacheOnly : ::testing::Test {
    fs::path dir = freshDir("cache-only");
    eng::World world{eng::World::Options{dir, dir / "data", false, 0}};
    // Declared after the world it is given, so it is destroyed first.
    plat::DownloadCache cache{dir / "cache", world};

    std::string bundleUrl(const std::string& key, std::uint8_t shade = 10) {
        const fs::path file = dir / "served" / key;
        fs::create_directories(file.parent_path());
        plat::writeBundleFile(file, {key, pngOf(shade)});
        return "file://" + file.string();
    }
    // Turns the callback into a return value by stepping frames until it has run. After 2000
    // frames, at least 0.4 seconds of real time, it gives up and returns no bundle and the error
    // "no answer".
    plat::BundleLoad load(const std::string& url, const std::string& name, int version) {
        std::optional<plat::BundleLoad> out;
        cache.loadOrDownload(url, name, version, [&](plat::BundleLoad l) { out = std::move(l); });
        for (int i = 0; i < 2000 && !out; ++i) {
            world.frame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return out.value_or(plat::BundleLoad{std::nullopt, "no answer", ""});
    }
};

TEST_F(CacheOnly, ANewerVersionReplacesTheOlderOne) {
    const std::string url = bundleUrl("hg5c1");
    EXPECT_FALSE(load(url, "hg5c1", 1).bundle->fromCache);
    EXPECT_TRUE(load(url, "hg5c1", 1).bundle->fromCache);
    EXPECT_FALSE(load(url, "hg5c1", 2).bundle->fromCache);
    EXPECT_FALSE(fs::exists(cache.entryPath("hg5c1", 1)));
    EXPECT_TRUE(fs::exists(cache.entryPath("hg5c1", 2)));
    // Three loads but two downloads: one for version 1, one for version 2, and the middle load
    // came from disk.
    EXPECT_EQ(cache.downloads(), 2u);
}

TEST_F(CacheOnly, TwoLoadsOfOneBundleShareOneDownload) {
    const std::string url = bundleUrl("hg6c2");
    int answers = 0;
    for (int i = 0; i < 2; ++i)
        cache.loadOrDownload(url, "hg6c2", 1, [&](plat::BundleLoad l) { answers += l.bundle ? 1 : 0; });
    EXPECT_EQ(answers, 0);  // never inside the call
    for (int i = 0; i < 2000 && answers < 2; ++i) {
        world.frame(1.0 / 30);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(cache.downloads(), 1u);
}

TEST_F(CacheOnly, WhatIsNotABundleIsAnErrorAndNothingIsKept) {
    const fs::path junk = dir / "served" / "junk";
    fs::create_directories(junk.parent_path());
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the load.
    std::ofstream(junk) << "<html>not found</html>";
    plat::BundleLoad l = load("file://" + junk.string(), "junk", 1);
    EXPECT_FALSE(l.bundle);
    EXPECT_NE(l.error.find("not a picture bundle"), std::string::npos) << l.error;
    EXPECT_FALSE(fs::exists(cache.entryPath("junk", 1)));

    // A name that could leave the folder is fetched but never kept.
    EXPECT_FALSE(plat::DownloadCache::isCacheableName("../hg1c1"));
    const std::string url = bundleUrl("hg1c1");
    EXPECT_TRUE(load(url, "../hg1c1", 1).bundle);
    EXPECT_FALSE(load(url, "../hg1c1", 1).bundle->fromCache);
    // Joined to the cache folder, the name "../hg1c1" would land here, beside that folder.
    EXPECT_FALSE(fs::exists(dir / "hg1c1"));
}

// Something that is not a file where an entry or its folder belongs is cleared away, so
// the bundle is kept once more instead of being downloaded at every start.
TEST_F(CacheOnly, AFolderOrFileInTheWayOfAnEntryIsRepaired) {
    const std::string url = bundleUrl("hg7c1");
    // The folder stands where the entry's file belongs and is not empty, so clearing it takes a
    // recursive delete.
    fs::create_directories(cache.entryPath("hg7c1", 1) / "stray");
    plat::BundleLoad first = load(url, "hg7c1", 1);
    ASSERT_TRUE(first.bundle);
    EXPECT_EQ(first.discarded, "the cached entry was not a file");
    EXPECT_TRUE(load(url, "hg7c1", 1).bundle->fromCache);

    const std::string other = bundleUrl("hg8c2");
    fs::create_directories(cache.folder());
    std::ofstream(cache.folder() / "hg8c2") << "a file where the bundle's folder goes";
    EXPECT_FALSE(load(other, "hg8c2", 1).bundle->fromCache);
    EXPECT_TRUE(load(other, "hg8c2", 1).bundle->fromCache);
    // One download for each bundle: both second loads came from the repaired entries.
    EXPECT_EQ(cache.downloads(), 2u);
}

}  // namespace
