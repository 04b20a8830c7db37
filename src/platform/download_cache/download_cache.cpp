/*
 * Answers a load from a folder per name with a file per version, and downloads when that copy is
 * absent or fails its checks. The main thread groups callers by name and version and gives the
 * pool one job per group. On a worker the job tries the disk, then fetches, unpacks and stores;
 * its result goes back to the main thread, which calls everyone waiting. The map of waiting
 * callers has no lock and must stay on the main thread, while the counters that workers change are
 * atomic.
 */
#include "platform/download_cache/download_cache.hpp"

#include <algorithm>
#include <fstream>
#include <thread>
#include <system_error>

#include "platform/bundles/bundle_file.hpp"

namespace plat {
namespace fs = std::filesystem;

namespace {

// The size is checked before the buffer is allocated. An empty file comes back as an empty vector,
// which readBundle then refuses.
std::optional<std::vector<std::uint8_t>> readWhole(const fs::path& path, std::size_t limit) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in && size > 0) return std::nullopt;
    return bytes;
}

// A bundle that verifies and whose picture decodes; else why not.
std::optional<LoadedBundle> unpack(std::span<const std::uint8_t> bytes, std::string& why) {
    auto bundle = readBundle(bytes, &why);
    if (!bundle) return std::nullopt;
    auto picture = decodePicture(bundle->png, &why);
    if (!picture) return std::nullopt;
    LoadedBundle out;
    out.key = std::move(bundle->key);
    out.picture = std::move(*picture);
    return out;
}

// Sits in the middle of a name, as in "v3.tmp7", so it is searched for anywhere in the file name
// and not compared as an extension.
constexpr const char* kTmpMark = ".tmp";

}  // namespace

DownloadCache::DownloadCache(fs::path folder, eng::MainThreadQueue& queue, FetchLimits limits)
    : folder_(std::move(folder)), limits_(limits), pool_(queue, workerCount()) {
    if (folder_.empty()) {
        ready_ = true;
        return;
    }
    pool_.run<bool>(
        [this] {
            // Whichever worker comes first does the sweep and the others wait for it. Otherwise
            // the sweep could delete a temporary file that store is just writing.
            std::call_once(prepared_, [this] { prepare(); });
            ready_ = true;
            return true;
        },
        nullptr);
}

DownloadCache::~DownloadCache() { pool_.shutdown(); }

// An unknown core count (0) is taken as 1 and raised to 2. Four cores give 3 threads, sixteen give
// 8.
int DownloadCache::workerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 2u, 8u));
}

// Without separators or a leading dot, a name is always a single folder inside folder_, never
// "..".
bool DownloadCache::isCacheableName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Example: name "hg12c3" and version 3 give folder_/hg12c3/v3. The name must have passed
// isCacheableName before the path is used on disk.
fs::path DownloadCache::entryPath(const std::string& name, int version) const {
    return folder_ / name / ("v" + std::to_string(version));
}

void DownloadCache::prepare() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename().string().find(kTmpMark) != std::string::npos) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void DownloadCache::loadOrDownload(std::string url, std::string name, int version,
                                   std::function<void(BundleLoad)> done) {
    auto slot = std::make_pair(name, version);
    // A slot that already exists means a load is in flight: the callback joins its list and the
    // later url is not used.
    auto [it, first] = waiting_.try_emplace(slot);
    it->second.push_back(std::move(done));
    if (!first) return;
    pool_.run<BundleLoad>([this, url = std::move(url), name, version] { return work(url, name, version); },
                          [this, slot](BundleLoad result) {
                              // Taken out of the map before the calls, so a callback that loads
                              // the same slot again starts a new job instead of growing the list
                              // being walked.
                              auto node = waiting_.extract(slot);
                              if (node.empty()) return;
                              for (auto& cb : node.mapped())
                                  if (cb) cb(result);
                          });
}

BundleLoad DownloadCache::work(const std::string& url, const std::string& name, int version) {
    BundleLoad out;
    // A name that cannot be a folder still downloads; it is just not looked up or stored.
    const bool onDisk = !folder_.empty() && isCacheableName(name);
    if (!folder_.empty()) std::call_once(prepared_, [this] { prepare(); });
    if (onDisk) {
        const fs::path entry = entryPath(name, version);
        std::error_code ec;
        if (fs::is_regular_file(entry, ec)) {
            // Stands when the file cannot be read; unpack replaces it with its own reason.
            std::string why = "cannot read the cached file";
            if (auto bytes = readWhole(entry, limits_.maxBodyBytes)) {
                if (auto loaded = unpack(*bytes, why)) {
                    loaded->fromCache = true;
                    ++cacheLoads_;
                    out.bundle = std::move(loaded);
                    return out;
                }
            }
            ++discards_;
            // Stays set when the download below succeeds, so the caller can still learn that a
            // copy was lost.
            out.discarded = why;
            fs::remove(entry, ec);
        } else if (fs::exists(fs::symlink_status(entry, ec))) {
            // A folder (or anything else) in the entry's place would stop every store, and
            // the bundle would be downloaded again at each start.
            ++discards_;
            out.discarded = "the cached entry was not a file";
            fs::remove_all(entry, ec);
        }
    }

    ++downloads_;
    WebResponse reply = fetchUrl(url, limits_);
    if (!reply.ok()) {
        out.error = reply.error;
        return out;
    }
    std::string why;
    // The download passes the same checks as a cached copy before it is stored, so a bad reply
    // never reaches the disk.
    auto loaded = unpack(reply.body, why);
    if (!loaded) {
        out.error = why;
        return out;
    }
    if (onDisk) store(name, version, reply.body);
    out.bundle = std::move(loaded);
    return out;
}

// A copy that cannot be written only means the next start downloads again.
void DownloadCache::store(const std::string& name, int version, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    const fs::path dir = folder_ / name;
    // Anything but a folder here would make create_directories fail. symlink_status does not
    // follow links, so a link is removed itself and its target is left alone.
    if (fs::exists(fs::symlink_status(dir, ec)) && !fs::is_directory(fs::symlink_status(dir, ec))) fs::remove(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) return;
    const fs::path entry = entryPath(name, version);
    fs::path tmp = entry;
    // The counter keeps two workers from writing to the same temporary file.
    tmp += std::string(kTmpMark) + std::to_string(tmpCounter_++);
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.close();
        if (!f) {
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, entry, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return;
    }
    // Older versions of this bundle are never asked for again.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code ignored;
        // Temporary files are skipped because another worker may be writing a different version of
        // this name right now.
        if (e.path() != entry && e.path().filename().string().find(kTmpMark) == std::string::npos)
            fs::remove(e.path(), ignored);
    }
}

}  // namespace plat
