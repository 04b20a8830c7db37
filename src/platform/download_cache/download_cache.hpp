#pragma once
// The versioned download cache of picture bundles, in the data folder. A bundle is kept
// under its name and version: loading the same name and version again reads it from disk
// without a download. A cached file that no longer verifies is discarded and downloaded
// again; storing a version removes the older ones of that name.
//
// Work runs on worker threads; every answer arrives on the main thread in a later frame.
// Two loads of the same name and version at once share one fetch.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/picture_store.hpp"
#include "platform/web/url_fetch.hpp"
#include "platform/web/worker_pool.hpp"

namespace plat {

struct LoadedBundle {
    std::string key;        // the picture key the bundle carries
    StoredPicture picture;  // its picture, decoded once to be sure it is one
    bool fromCache = false;
};

struct BundleLoad {
    std::optional<LoadedBundle> bundle;
    std::string error;      // why there is no bundle
    std::string discarded;  // why a cached copy was thrown away first, if one was
};

class DownloadCache {
public:
    static constexpr const char* kFolderName = "DownloadCache";
    // Decoding is most of a start-up with a warm cache: one thread per core it may have,
    // leaving one to the game's own thread.
    static int workerCount();

    // folder empty: nothing is kept on disk and every load downloads. The cache lives no
    // longer than the queue (shut down, or destroyed, before the world is).
    DownloadCache(std::filesystem::path folder, eng::MainThreadQueue& queue, FetchLimits limits = {});
    ~DownloadCache();

    // The folder has been prepared (made, leftovers of interrupted writes removed).
    bool ready() const { return ready_; }

    // The bundle cached under name and version, or else the one at url, stored under them.
    void loadOrDownload(std::string url, std::string name, int version, std::function<void(BundleLoad)> done);

    // Names that can be kept on disk: letters, digits, '_', '-', '.', not starting with '.'.
    static bool isCacheableName(const std::string& name);
    std::filesystem::path entryPath(const std::string& name, int version) const;
    const std::filesystem::path& folder() const { return folder_; }

    std::uint64_t downloads() const { return downloads_; }
    std::uint64_t cacheLoads() const { return cacheLoads_; }
    std::uint64_t discards() const { return discards_; }

    void shutdown() { pool_.shutdown(); }

private:
    BundleLoad work(const std::string& url, const std::string& name, int version);
    void store(const std::string& name, int version, const std::vector<std::uint8_t>& bytes);
    void prepare();

    std::filesystem::path folder_;
    FetchLimits limits_;
    std::atomic<bool> ready_{false};
    std::atomic<std::uint64_t> downloads_{0}, cacheLoads_{0}, discards_{0};
    std::atomic<std::uint64_t> tmpCounter_{0};
    std::once_flag prepared_;
    // Main thread: callers waiting on a load in flight, by name and version.
    std::map<std::pair<std::string, int>, std::vector<std::function<void(BundleLoad)>>> waiting_;
    WorkerPool pool_;  // last: its threads stop before the rest goes
};

}  // namespace plat
