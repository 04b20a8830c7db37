// flipstead-art OUTDIR: draws every picture of the game into OUTDIR/art, writes the house
// pictures and the advert cards as bundles into OUTDIR/bundles with the ad networks' lists of
// cards, and a manifest of the pictures in art/.

#include "catalog.hpp"
#include "house_ad_cards.hpp"
#include "platform/bundles/bundle_file.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

namespace fsys = std::filesystem;

// Writes to a sibling file with ".tmp" added and renames it over the target only once every byte
// is written, so a failed write leaves any earlier file at that path as it was. On failure it
// returns false, sets error and removes the temporary file.
bool writeFile(const fsys::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    fsys::create_directories(path.parent_path());
    auto tmp = path;
    tmp += ".tmp";
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the stream has to be tested after this call to
    // catch a write that fails late, such as on a full disk.
    f.close();
    std::error_code ec;
    if (f) fsys::rename(tmp, path, ec);
    if (!f || ec) {
        error = "cannot write " + path.string();
        fsys::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the game's pictures and house picture bundles"};
    std::string outDir;
    std::string only;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    app.add_option("outdir", outDir, "Folder that receives art/ and bundles/")->required();
    app.add_option("--only", only, "Draw only the pictures whose key starts with this text");
    app.add_option("--threads", threads, "Number of drawing threads")->check(CLI::Range(1u, 256u));
    CLI11_PARSE(app, argc, argv);

    const fsys::path root(outDir);
    auto jobs = art::pictureCatalog();
    // rfind with position 0 can match only at the start of the key: "hr7" keeps "hr7c2" but drops
    // "hn7c2". Everything below, the manifest included, sees just the jobs that remain.
    if (!only.empty())
        std::erase_if(jobs, [&](const art::PictureJob& j) { return j.key.rfind(only, 0) != 0; });

    std::atomic<std::size_t> next{0};
    std::mutex errorMutex;
    std::vector<std::string> errors;
    auto worker = [&] {
        // The atomic counter gives each index to one thread, so jobs needs no lock as long as
        // nobody changes it before the joins.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const auto& job = jobs[i];
            std::string error;
            // An exception leaving a thread function would end the whole process, so it is caught
            // per job and the worker goes on to the next picture.
            try {
                art::Canvas canvas(job.width, job.height);
                job.paint(canvas);
                const auto png = canvas.encodePng();
                // A bundleOnly job skips the write to art/ and counts as ok, so the steps below
                // still run for it.
                bool ok = job.bundleOnly || writeFile(root / "art" / (job.key + ".png"), png, error);
                if (ok && job.bundled) {
                    fsys::create_directories(root / "bundles");
                    ok = plat::writeBundleFile(root / "bundles" / job.key, {job.key, png}, &error);
                }
                if (ok && job.content) {
                    fsys::create_directories(root / "bundles");
                    ok = writeFile(root / "bundles" / (job.key + ".png"), png, error);
                }
                if (ok) continue;
            } catch (const std::exception& e) {
                error = job.key + ": " + e.what();
            }
            std::lock_guard lock(errorMutex);
            errors.push_back(error);
        }
    };
    std::vector<std::thread> pool;
    // Never more threads than jobs: 8 threads for 3 pictures start 3, and an empty job list starts
    // none.
    for (unsigned t = 0; t < std::min<std::size_t>(threads, jobs.size()); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    // One failed picture stops the run before any list or manifest is written, though the pictures
    // that succeeded stay on disk.
    if (!errors.empty()) {
        for (const auto& e : errors) std::cerr << "flipstead-art: " << e << "\n";
        return 1;
    }

    // A network's list of cards goes out only with all of its cards drawn.
    std::string error;
    for (const auto& [network, cards] : art::houseAdManifests()) {
        // A card counts as drawn when its content equals the key of a remaining job, so a prefix
        // filter that drops one card holds back that network's whole list.
        const bool drawn = std::all_of(cards.cards.begin(), cards.cards.end(), [&](const auto& c) {
            return std::any_of(jobs.begin(), jobs.end(), [&](const art::PictureJob& j) { return j.key == c.second.content; });
        });
        if (!drawn) continue;
        const auto text = plat::writeHouseAdManifest(cards);
        if (!writeFile(root / "bundles" / plat::houseAdManifestKey(network), {text.begin(), text.end()}, error)) {
            std::cerr << "flipstead-art: " << error << "\n";
            return 1;
        }
    }

    // The ordered type keeps entries in catalog order instead of sorting them by key.
    nlohmann::ordered_json manifest = nlohmann::ordered_json::object();
    for (const auto& job : jobs) {
        if (job.bundleOnly) continue;
        nlohmann::ordered_json entry{{"file", "art/" + job.key + ".png"}, {"width", job.width}, {"height", job.height}};
        if (job.bundled) entry["bundle"] = "bundles/" + job.key;
        manifest[job.key] = std::move(entry);
    }
    const auto text = manifest.dump(2) + "\n";
    if (!writeFile(root / "art" / "manifest.json", {text.begin(), text.end()}, error)) {
        std::cerr << "flipstead-art: " << error << "\n";
        return 1;
    }
    std::cout << "flipstead-art: " << jobs.size() << " pictures in " << (root / "art").string() << "\n";
    return 0;
}
