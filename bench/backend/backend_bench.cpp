// Per-operation cost of the service on the SQLite file store.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"

namespace {

using backend::Json;

// Each fixture owns one directory, named from the process id and the given name, so parallel runs
// and the fixtures of one run never share a database. The constructor only prepares the path:
// open() has to come before signIn() or any use of service.
struct FileService {
    explicit FileService(const std::string& name) {
        dir = std::filesystem::temp_directory_path() / ("fs-bench-" + std::to_string(::getpid()) + "-" + name);
        // A process id can come round again, so leftovers of a run that ended early are cleared
        // first; a missing directory is no error here.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "backend.sqlite").string();
    }
    // The service was built on *store, so it goes first, and the store goes before the files under
    // it are deleted.
    ~FileService() {
        service.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }
    // To open a second time, reset service and then store beforehand, as BigBoard does. Otherwise
    // the assignment to store would destroy the old one while the old service still refers to it.
    void open() {
        backend::ServiceSettings s;
        s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        store = std::make_unique<backend::SqliteStore>(path);
        service = std::make_unique<backend::Service>(*store, s);
    }
    // The last argument is empty because there is no ticket yet; the returned one goes in that
    // place in later calls.
    std::string signIn(const std::string& device) {
        return service->call("SilentlyAuthenticate", {{"titleId", "flipstead"}, {"deviceId", device}, {"createAccount", true}},
                             "")["SessionTicket"];
    }
    std::filesystem::path dir;
    std::string path;
    std::unique_ptr<backend::SqliteStore> store;
    std::unique_ptr<backend::Service> service;
};

void BM_UpdateUserData4KB(benchmark::State& state) {
    FileService f("update");
    f.open();
    const std::string ticket = f.signIn("bench-device");
    const std::string value(4096, 'v');
    int i = 0;
    for (auto _ : state) {
        // The key names repeat after 16 iterations (i = 17 gives "house1"), so however long the
        // run, at most 16 keys with 64 KB of values are sent.
        f.service->call("UpdateUserData", {{"data", {{"house" + std::to_string(i++ % 16), value}}}, {"permission", "Public"}},
                        ticket);
    }
}
BENCHMARK(BM_UpdateUserData4KB)->Unit(benchmark::kMicrosecond);

void BM_GetUserData50Keys(benchmark::State& state) {
    FileService f("read");
    f.open();
    const std::string ticket = f.signIn("bench-device");
    const std::string value(1024, 'v');
    Json keys = Json::array();
    // Five requests of ten keys write key0 to key49: batch 3 with k = 4 gives "key34". The same
    // names collect in `keys`, so the timed read asks for exactly what was stored.
    for (int batch = 0; batch < 5; ++batch) {
        Json data = Json::object();
        for (int k = 0; k < 10; ++k) {
            const std::string key = "key" + std::to_string(batch * 10 + k);
            data[key] = value;
            keys.push_back(key);
        }
        f.service->call("UpdateUserData", {{"data", data}, {"permission", "Public"}}, ticket);
    }
    for (auto _ : state) {
        Json r = f.service->call("GetUserData", {{"getKeys", keys}}, ticket);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_GetUserData50Keys)->Unit(benchmark::kMicrosecond);

// 100,000 players with "Profit" values, written in one transaction before the service opens.
struct BigBoard {
    // The raw inserts create no tables, so they rely on the first open() having made the schema.
    // The ticket from that first service is used again after the reopening.
    BigBoard() : f("board") {
        f.open();
        ticket = f.signIn("bench-device");
        f.service.reset();
        f.store.reset();
        sqlite3* db = nullptr;
        sqlite3_open(f.path.c_str(), &db);
        // Without the explicit transaction SQLite would commit each of the 300,000 inserts on its
        // own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* p = nullptr;
        sqlite3_stmt* s = nullptr;
        // ?2 stands twice in the statement, so one binding fills both name columns.
        sqlite3_prepare_v2(db, "INSERT INTO players (id, created_ms, display_name, name_fold) VALUES (?1, 0, ?2, ?2)", -1, &p,
                           nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO statistics (player_id, name, value, updated_ms) VALUES (?1, ?2, ?3, 0)", -1,
                           &s, nullptr);
        for (int i = 0; i < 100000; ++i) {
            char id[32];
            std::snprintf(id, sizeof id, "P%015d", i);
            const std::string name = std::string("Player ") + id;
            // `id` and `name` live for one pass of the loop, so SQLite must copy them; the literal
            // behind `stat` outlives the statement and needs no copy.
            sqlite3_bind_text(p, 1, id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(p);
            sqlite3_reset(p);
            for (const char* stat : {"Profit", "SoldHouses"}) {
                sqlite3_bind_text(s, 1, id, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 2, stat, -1, SQLITE_STATIC);
                // 1000003 is prime and larger than the number of players, so no two inserted
                // players tie. For example, i = 127 gives 1005713 - 1000003 = 5710.
                sqlite3_bind_int64(s, 3, (static_cast<std::int64_t>(i) * 7919) % 1000003);
                sqlite3_step(s);
                sqlite3_reset(s);
            }
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        sqlite3_finalize(p);
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        f.open();
        // The signed-in player sits in the middle of the board.
        f.service->call("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 500000}}, ticket);
    }
    FileService f;
    std::string ticket;
};

// The board is built on the first call and shared by both leaderboard benchmarks, so its cost is
// paid once, ahead of the timed loops. Its directory is removed when the program exits.
BigBoard& board() {
    static BigBoard b;
    return b;
}

const Json kProfile = {{"showDisplayName", true}, {"showAvatarUrl", true}, {"showLocations", true}, {"showStatistics", true}};

void BM_LeaderboardTop100(benchmark::State& state) {
    BigBoard& b = board();
    for (auto _ : state) {
        Json r = b.f.service->call("GetLeaderboard",
                                   {{"statisticName", "Profit"}, {"startPosition", 0}, {"maxResultsCount", 100},
                                    {"profileConstraints", kProfile}},
                                   b.ticket);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LeaderboardTop100)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardAroundPlayer(benchmark::State& state) {
    BigBoard& b = board();
    for (auto _ : state) {
        Json r = b.f.service->call("GetLeaderboardAroundPlayer",
                                   {{"statisticName", "Profit"}, {"maxResultsCount", 1}, {"profileConstraints", kProfile}},
                                   b.ticket);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LeaderboardAroundPlayer)->Unit(benchmark::kMicrosecond);

}  // namespace
