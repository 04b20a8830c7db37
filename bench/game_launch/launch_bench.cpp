// Launch of the game, in-process and headless, for a returning player with 20, 100 and 1,000
// houses in progress and every picture already in the download cache: from constructing the
// app to the last house restored on the house screen. Each launch is set against a baseline
// that only does the unavoidable work: read the same rows from SQLite and decode the same
// distinct pictures from the cache, one after another on one thread.
//
// Figures (counters, all from one run, each the fastest of its runs): ms_<n> and base_ms_<n>
// per size (scene_ms_<n>: the part up to the game scene), x100_20 and x1000_20 (launch with 100
// or 1,000 houses over launch with 20), vs_base_<n> (launch over its baseline), and the
// pictures decoded and log lines written per size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/sqlite_store.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/services/bundles_manager.hpp"
#include "game_app.hpp"
#include "platform/bundles/bundle_file.hpp"
#include "platform/download_cache/download_cache.hpp"
#include "platform/web/picture_store.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {20, 100, 1000};

flipstead::LaunchOptions optionsFor(const fs::path& data) {
    flipstead::LaunchOptions o;
    o.dataDir = data;
    o.assetsDir = eng::defaultAssetsDir();
    o.seed = 11;  // the same predicted houses every launch
    o.headless = true;
    return o;
}

// Frames of 1/30 s back to back until done() holds; the backend and the cache work on their
// own threads meanwhile.
template <class Done>
void runUntil(flipstead::GameApp& app, Done done, const char* what) {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (Clock::now() > deadline) throw std::runtime_error(std::string("launch: never ") + what);
        app.frame(1.0 / 30);
    }
}

size_t housesShown() {
    const game::CurrentActiveHouses* panel = game::CurrentActiveHouses::Instance();
    return panel ? panel->activeHouses.size() : 0;
}

// A house in progress as the game stores it: offers with their requests, crews, timers running.
std::string storedHouse(eng::World& scratch, const std::string& houseID, int index) {
    eng::Object* o = scratch.createObject("House");
    auto* h = o->AddComponent<game::HouseBaseValueHolder>();
    h->isTemplate = false;
    h->houseID = houseID;
    h->houseIndex = index;
    h->houseAddress = std::to_string(100 + index) + " Elm Street";
    h->housePrice = h->spentNumber = 120000 + index;
    h->valueNumber = 108000 + index;
    h->mainTimer = 250;
    h->startMainTimer = true;
    h->paintValue = h->flooringValue = h->bathroomValue = 30;
    h->kitchenValue = h->roofValue = h->curbValue = 45;
    h->paintTimer = 40;
    h->startPaintTimer = true;
    h->partMultiplier = 1.2f;
    h->space = 1800;
    *h->OfferPrices = {105000, 106200, 104800, 107000};
    *h->buyersImagesNames = {"buyer1", "buyer4", "buyer7", "buyer2"};
    for (auto* texts : {&h->offer1RequestsText, &h->offer2RequestsText, &h->offer3RequestsText, &h->offer4RequestsText})
        *texts = {"Fix the Paint", "Upgrade the Kitchen", "", ""};
    for (auto* r : {&h->buyer1Requests, &h->buyer2Requests, &h->buyer3Requests, &h->buyer4Requests})
        *r = {game::BuyerRequest::fixPaint, game::BuyerRequest::fixKitchen};
    for (auto* f : {&h->buyer1RequestsBool, &h->buyer2RequestsBool, &h->buyer3RequestsBool, &h->buyer4RequestsBool})
        *f = {true, true};
    const std::string text = h->ToStoredText();
    scratch.Destroy(o);
    return text;
}

std::string onlyPlayer(const fs::path& db) {
    sqlite3* d = nullptr;
    sqlite3_open_v2(db.string().c_str(), &d, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(d, "SELECT id FROM players", -1, &s, nullptr);
    std::string id;
    if (sqlite3_step(s) == SQLITE_ROW) id = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(d);
    if (id.empty()) throw std::runtime_error("launch: no player");
    return id;
}

struct PreparedPlayer {
    fs::path data;
    std::string playerId;
    std::vector<fs::path> cachedBundles;  // the distinct pictures the launch decodes
};

// A returning player with `houses` houses in progress, its cache warmed by one launch.
PreparedPlayer prepare(int houses) {
    PreparedPlayer p;
    p.data = fs::temp_directory_path() / ("fs-bench-launch-" + std::to_string(::getpid()) + "-" + std::to_string(houses));
    fs::remove_all(p.data);
    {
        // First start: the account and the player's defaults.
        flipstead::GameApp app(optionsFor(p.data));
        runUntil(app, [&] { return app.world().sceneName() == "Gameplay"; }, "reached the game scene");
    }
    p.playerId = onlyPlayer(p.data / "backend.sqlite");
    {
        eng::World scratch;
        backend::SqliteStore store((p.data / "backend.sqlite").string());
        backend::DataUpdate update;
        update.nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
        update.maxTotalBytes = SIZE_MAX;
        for (int i = 0; i < houses; ++i) {
            // A player's houses come from the few levels around its own, in four colours.
            const std::string id = std::string("h") + (i % 3 == 0 ? "r" : "g") + std::to_string(3 + i % 5) + "c" +
                                   std::to_string(1 + (i / 5) % 4) + "_" + std::to_string(100000 + i);
            update.set.emplace_back(id + "i" + std::to_string(i), storedHouse(scratch, id, i));
        }
        update.remove = {"lasthouse"};
        store.updateData(p.playerId, update);
    }
    {
        flipstead::GameApp app(optionsFor(p.data));
        runUntil(app, [&] { return housesShown() == static_cast<size_t>(houses); }, "restored the houses");
        std::set<std::string> keys;
        for (const auto& id : game::BundlesManager::Instance()->playfabAssetPaths) keys.insert(id.substr(0, id.find('_')));
        const fs::path cache = p.data / plat::DownloadCache::kFolderName;
        for (const auto& key : keys)
            if (fs::exists(cache / key)) p.cachedBundles.push_back(*fs::directory_iterator(cache / key));
        if (p.cachedBundles.empty()) throw std::runtime_error("launch: the cache stayed empty");
    }
    return p;
}

struct Launch {
    double toScene = 0;  // the game scene loaded
    double total = 0;    // every house restored
    size_t logLines = 0;
};

Launch launch(const PreparedPlayer& p, int houses) {
    const auto t0 = Clock::now();
    auto since = [&t0] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    flipstead::GameApp app(optionsFor(p.data));
    Launch out;
    runUntil(app, [&] { return app.world().sceneName() == "Gameplay"; }, "reached the game scene");
    out.toScene = since();
    runUntil(app, [&] { return housesShown() == static_cast<size_t>(houses); }, "restored the houses");
    out.total = since();
    out.logLines = eng::Log::count();
    return out;
}

double baselineSeconds(const PreparedPlayer& p) {
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2((p.data / "backend.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value, updated_ms FROM player_data WHERE player_id = ?1 ORDER BY key", -1, &s,
                       nullptr);
    sqlite3_bind_text(s, 1, p.playerId.c_str(), -1, SQLITE_STATIC);
    std::vector<std::pair<std::string, std::string>> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    benchmark::DoNotOptimize(rows);
    for (const fs::path& file : p.cachedBundles) {
        auto bundle = plat::readBundleFile(file);
        if (!bundle) throw std::runtime_error("launch: unreadable " + file.string());
        benchmark::DoNotOptimize(plat::decodePicture(bundle->png));
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_LaunchToHousesRestored(benchmark::State& state) {
    eng::Log::setEcho(false);
    std::map<int, PreparedPlayer> players;
    for (int n : kSizes) players[n] = prepare(n);
    // The fastest of the runs: on a shared machine the slower ones measure the neighbours.
    std::map<int, double> total, toScene, base;
    std::map<int, size_t> logLines;
    auto keepLeast = [](std::map<int, double>& m, int n, double v) {
        auto [it, fresh] = m.try_emplace(n, v);
        if (!fresh) it->second = std::min(it->second, v);
    };
    for (auto _ : state) {
        for (int n : kSizes) {
            eng::Log::clear();
            const Launch l = launch(players[n], n);
            keepLeast(total, n, l.total);
            keepLeast(toScene, n, l.toScene);
            keepLeast(base, n, baselineSeconds(players[n]));
            logLines[n] = l.logLines;
        }
    }
    for (int n : kSizes) {
        const std::string size = std::to_string(n);
        state.counters["ms_" + size] = total[n] * 1e3;
        state.counters["scene_ms_" + size] = toScene[n] * 1e3;
        state.counters["base_ms_" + size] = base[n] * 1e3;
        state.counters["vs_base_" + size] = total[n] / base[n];
        state.counters["pictures_" + size] = static_cast<double>(players[n].cachedBundles.size());
        state.counters["log_lines_" + size] = static_cast<double>(logLines[n]);
    }
    state.counters["x100_20"] = total[100] / total[20];
    state.counters["x1000_20"] = total[1000] / total[20];
    for (auto& [n, p] : players) fs::remove_all(p.data);
}

BENCHMARK(BM_LaunchToHousesRestored)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
