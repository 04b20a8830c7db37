// Reading a player's data (23 rows, twenty of them house records) through the embedded
// backend, from the call to the game's reply on the main thread, against a plain SQLite select
// of the same rows on the same file. The ratio of the two is the figure to watch; service_us,
// store_us, session_us and stamps_us break the read down (the service's answer, the store's
// rows, the session check, the update stamps).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "backend/settings.hpp"
#include "backend/sqlite_store.hpp"
#include "backend/utc_time.hpp"
#include "engine/main_thread.hpp"
#include "platform/backend/embedded_backend.hpp"

namespace {

namespace fs = std::filesystem;

// The main thread of the benchmark: like the game's frame loop it looks for posted work
// without sleeping, so the figure is the work of the call and not how soon a sleeping thread
// wakes.
class WaitingQueue final : public eng::MainThreadQueue {
public:
    // May be called from another thread than runOne. The count goes up only after the item is in
    // the deque, so a reader that sees it above zero finds something to take.
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(fn));
        count_.fetch_add(1, std::memory_order_release);
    }
    // The delay is dropped: the work is due at once, in the order it was posted.
    void postAfter(double, std::function<void()> fn) override { post(std::move(fn)); }
    // Blocks until something is posted, then runs exactly one item. It expects a single consuming
    // thread, because the wait and the removal are separate steps and a second consumer could
    // empty the deque between them.
    void runOne() {
        while (count_.load(std::memory_order_acquire) == 0) {
        }
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            fn = std::move(items_.front());
            items_.pop_front();
            count_.fetch_sub(1, std::memory_order_relaxed);
        }
        // Runs with the mutex released, so the work may itself post to this queue without
        // deadlock.
        fn();
    }

private:
    std::mutex mutex_;
    std::atomic<int> count_{0};
    std::deque<std::function<void()>> items_;
};

// A house record's size and shape, near enough.
std::string houseRecord(int i) {
    // The JSON is put together as text, with i worked into the value, the id and the index: record
    // 12 has valueNumber 90012, houseID hg3c2_4839212 and houseIndex 12.
    std::string r = R"({"defaultBG":{"instanceID":0},"isClonable":true,"isTemplate":false,"mainTimer":182.5,)";
    r += R"("valueNumber":)" + std::to_string(90000 + i) + R"(,"spentNumber":100000,"houseID":"hg3c2_48392)" +
         std::to_string(i) + R"(","houseIndex":)" + std::to_string(i);
    // Each name adds four fields; paint gives paintValue, startpaintTimer, paintAddedAmount and
    // paintTimer.
    for (const char* spec : {"paint", "flooring", "bathroom", "kitchen", "roof", "curb"})
        r += std::string(R"(,")") + spec + R"(Value":41.5,"start)" + spec + R"(Timer":false,")" + spec +
             R"(AddedAmount":0.0,")" + spec + R"(Timer":0.0)";
    r += R"(,"OfferPrices":[88000,89500,90100,87650],"buyersImagesNames":["b1","b7","b3","b12"])";
    // Each offer adds three fields; the first gives offer1RequestsText, buyer1Requests and
    // buyer1RequestsBool.
    for (int n = 1; n <= 4; ++n)
        r += ",\"offer" + std::to_string(n) + R"(RequestsText":["Fix the Paint","Upgrade the Kitchen","",""],"buyer)" +
             std::to_string(n) + R"(Requests":[0,3],"buyer)" + std::to_string(n) + R"(RequestsBool":[true,false])";
    r += R"(,"activeWorkerManagerEnum":[0,7],"activeWorkerManagerBool":[true,true],"isSold":false})";
    return r;
}

// A signed-in player with a database file of its own, filled through the same backend calls that
// are measured later. Construction signs in first, since the updates need the session, and then
// stores 3 plain rows and 20 houses, the 23 rows of the read.
struct Player {
    Player() {
        dir = fs::temp_directory_path() / ("fs-bench-userdata-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, so the account and its
        // rows start from nothing.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "backend.sqlite").string();
        backend::ServiceSettings s;
        s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        backend = std::make_unique<plat::EmbeddedBackend>(path, queue, s);
        // The file is new and holds no account yet, hence createAccount.
        call("SilentlyAuthenticate", {{"titleId", "flipstead"}, {"deviceId", "bench"}, {"createAccount", true}});
        playerId = backend->playerId();
        plat::Json data = plat::Json::object();
        data["level"] = "7";
        data["tutfinished"] = "true";
        data["kickLeaderboard"] = "false";
        call("UpdateUserData", {{"data", data}, {"permission", "Public"}});
        // Two updates of ten, since the backend takes at most 16 keys in one. Batch 1 covers
        // houses 10 to 19, with keys such as hg3c2_4839212i12.
        for (int batch = 0; batch < 2; ++batch) {
            plat::Json houses = plat::Json::object();
            for (int i = batch * 10; i < batch * 10 + 10; ++i)
                houses["hg3c2_48392" + std::to_string(i) + "i" + std::to_string(i)] = houseRecord(i);
            call("UpdateUserData", {{"data", houses}, {"permission", "Public"}});
        }
    }
    ~Player() {
        // The backend is shut down first, so nothing is using the database file when its folder is
        // deleted.
        backend.reset();
        fs::remove_all(dir);
    }
    // One call, answered on this thread.
    plat::Json call(const std::string& op, plat::Json args) {
        // Makes the asynchronous call look synchronous by running the queue until a callback has
        // set done. The callbacks run inside runOne on this thread, so plain locals captured by
        // reference are enough, and an error thrown there leaves through this function to its
        // caller.
        plat::Json reply;
        bool done = false;
        backend->call(
            op, std::move(args), [&](const plat::Json& r) { reply = r, done = true; },
            [&](const plat::BackendError& e) { throw std::runtime_error(op + ": " + e.message); });
        while (!done) queue.runOne();
        return reply;
    }

    fs::path dir;
    std::string path;
    // Declared before the backend, which is constructed with it: members are destroyed in reverse
    // order, so the queue outlives its user.
    WaitingQueue queue;
    std::unique_ptr<plat::EmbeddedBackend> backend;
    std::string playerId;
};

struct Row {
    std::string key, value;
    std::int64_t updatedMs;
    bool isPublic;
};

// What the store itself must do: the rows of the player, out of SQLite into memory.
std::vector<Row> rawSelect(sqlite3_stmt* s, const std::string& playerId) {
    std::vector<Row> rows;
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so playerId must stay alive
    // while the statement is stepped. Each call binds again before its first step.
    sqlite3_bind_text(s, 1, playerId.data(), static_cast<int>(playerId.size()), SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Copies the column, because SQLite's pointer is good only until the next step. The length
        // comes from sqlite3_column_bytes, so a zero byte inside a value would not cut it short.
        auto text = [&](int c) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                               static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
        };
        // The column numbers follow the order of the SELECT: key, value, updated_ms, public.
        rows.push_back({text(0), text(1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3) != 0});
    }
    // Makes the prepared statement ready for the next call and ends its read transaction on the
    // file.
    sqlite3_reset(s);
    return rows;
}

// The mean seconds of one call over a run of times calls; times must be above zero.
double secondsOf(const std::function<void()>& fn, int times) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / times;
}

// Both sides alternate in short runs, so a busy neighbour slows both alike.
void BM_GetUserDataAgainstRawSelect(benchmark::State& state) {
    Player p;
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // Prepared once, so the raw figure holds no SQL parsing.
    sqlite3_prepare_v2(db, "SELECT key, value, updated_ms, public FROM player_data WHERE player_id = ?1 ORDER BY key",
                       -1, &s, nullptr);
    std::size_t rows = 0;
    auto viaBackend = [&] {
        bool done = false;
        p.backend->call(
            "GetUserData", plat::Json{{"getKeys", nullptr}},
            [&](const plat::Json& r) {
                rows = r["Data"].size();
                done = true;
            },
            nullptr);
        while (!done) p.queue.runOne();
    };
    // The same request given straight to the service on this thread, without the trip through call
    // and the queue.
    auto service = [&] {
        benchmark::DoNotOptimize(p.backend->service().handle("GetUserData", plat::Json{{"getKeys", nullptr}},
                                                             {p.backend->sessionTicket(), "127.0.0.1"}));
    };
    auto raw = [&] { benchmark::DoNotOptimize(rawSelect(s, p.playerId)); };
    // A second store opened on the player's file, so the store's part can be timed without the
    // service around it.
    backend::SqliteStore store(p.path);
    auto storeRead = [&] { benchmark::DoNotOptimize(store.readData(p.playerId, std::nullopt)); };
    auto session = [&] { benchmark::DoNotOptimize(store.sessionPlayer("x", 0)); };
    // One stamp for each of the 23 rows, each from a different millisecond.
    auto stamps = [&] { for (int i = 0; i < 23; ++i) benchmark::DoNotOptimize(backend::formatUtcMs(1700000000000 + i)); };
    double storeSeconds = 0, sessionSeconds = 0, stampSeconds = 0;
    double backendSeconds = 0, rawSeconds = 0, serviceSeconds = 0;
    for (auto _ : state) {
        // Each pass adds the mean of 20 calls for each of the six parts, so the sums are divided
        // by the number of passes below.
        backendSeconds += secondsOf(viaBackend, 20);
        serviceSeconds += secondsOf(service, 20);
        storeSeconds += secondsOf(storeRead, 20);
        sessionSeconds += secondsOf(session, 20);
        stampSeconds += secondsOf(stamps, 20);
        rawSeconds += secondsOf(raw, 20);
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // outstanding.
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rows);
    // Sum of means over passes, in microseconds: 0.01 s gathered in 50 passes is 200.
    state.counters["backend_us"] = backendSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["raw_us"] = rawSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["store_us"] = storeSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["session_us"] = sessionSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["stamps_us"] = stampSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["service_us"] = serviceSeconds / static_cast<double>(state.iterations()) * 1e6;
    // Both sums cover the same passes, so the division by iterations cancels out: 0.01 s against
    // 0.004 s is 2.5.
    state.counters["ratio"] = backendSeconds / rawSeconds;
}
// The time the library prints is for a whole pass of 120 calls; the counters hold the figures for
// one.
BENCHMARK(BM_GetUserDataAgainstRawSelect)->Unit(benchmark::kMillisecond);

}  // namespace
