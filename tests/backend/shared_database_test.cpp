#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "backend/errors.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

// Runs body(store, i) on `threads` threads of each store at once.
void together(const std::vector<Store*>& stores, int threads, const std::function<void(Store&, int)>& body) {
    std::vector<std::thread> running;
    int n = 0;
    for (Store* store : stores)
        for (int t = 0; t < threads; ++t) running.emplace_back([&body, store, i = n++] { body(*store, i); });
    for (auto& t : running) t.join();
}

// Two stores on one database stand for two servers: no write of one may undo the other's.
TEST(SharedDatabase, ConcurrentWritesOfTwoServersKeepEveryBound) {
    PostgresDatabase db;
    PostgresStore a(db.url(), 4), b(db.url(), 4);
    const std::vector<Store*> both{&a, &b};
    constexpr int kThreads = 4, kEach = 30;

    // 240 attempts at +1 against a maximum of 100: exactly 100 succeed.
    std::atomic<int> credited{0};
    together(both, kThreads, [&](Store& s, int) {
        for (int k = 0; k < kEach; ++k)
            if (s.changeBalance("p1", "CO", 1, 0, 100)) ++credited;
    });
    EXPECT_EQ(credited.load(), 100);
    EXPECT_EQ(a.balances("p1").at("CO"), 100);

    together(both, kThreads, [&](Store& s, int) {
        for (int k = 0; k < kEach; ++k) ASSERT_TRUE(s.updateStatistic("p1", "Sold", 1, Aggregation::Sum, 1));
    });
    EXPECT_EQ(b.statisticsOf("p1"), (std::vector<std::pair<std::string, std::int32_t>>{{"Sold", 2 * kThreads * kEach}}));

    // Distinct keys of 10 bytes each under a bound of 100: at most ten stay.
    together(both, kThreads, [&](Store& s, int i) {
        for (int k = 0; k < 5; ++k) {
            DataUpdate u;
            u.set = {{"k" + std::to_string(i) + std::to_string(k), "1234567"}};
            u.maxTotalBytes = 100;
            s.updateData("p1", u);
        }
    });
    std::size_t bytes = 0;
    for (const auto& e : a.readData("p1", std::nullopt)) bytes += e.key.size() + e.value.size();
    EXPECT_EQ(bytes, 100u);

    // Every message is taken once, by whichever server asks first.
    for (int m = 0; m < 60; ++m) a.addPush({0, "s", "target", "subj", "msg " + std::to_string(m), 1});
    std::mutex mutex;
    std::multiset<std::string> taken;
    together(both, kThreads, [&](Store& s, int) {
        for (int k = 0; k < 10; ++k)
            for (const auto& m : s.takePushes("target", 2)) {
                std::lock_guard lock(mutex);
                taken.insert(m.message);
            }
    });
    EXPECT_EQ(taken.size(), 60u);
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), 60u);
}

TEST(SharedDatabase, ServersStartingTogetherOnANewDatabaseAllOpenIt) {
    PostgresDatabase db;
    std::atomic<int> opened{0};
    std::vector<std::thread> servers;
    for (int i = 0; i < 4; ++i)
        servers.emplace_back([&] {
            PostgresStore store(db.url(), 1);
            if (store.leaderboardChanges("x", 0).rows.empty()) ++opened;
        });
    for (auto& t : servers) t.join();
    EXPECT_EQ(opened.load(), 4);
}

// A database of the first schema, with rows on a board, is brought up to date with them.
TEST(SharedDatabase, AnOlderDatabaseKeepsItsBoardOnOpening) {
    PostgresDatabase db;
    { PostgresStore store(db.url(), 1); }
    {
        pqxx::connection c(db.url());
        pqxx::nontransaction(c).exec(
            "DROP TRIGGER statistic_written_by ON statistics; DROP FUNCTION statistic_written_by(); "
            "DROP INDEX statistics_changes; ALTER TABLE statistics DROP COLUMN written_by; "
            "CREATE INDEX statistics_rank ON statistics (name, value DESC, player_id); "
            "UPDATE schema_version SET version = 1; "
            "INSERT INTO statistics VALUES ('a', 'Profit', 70000, 0), ('b', 'Profit', 5, 0), ('c', 'Profit', 5, 0)");
    }
    PostgresStore store(db.url(), 1);
    RankCache ranks(store);
    const auto rankOf = [&](const char* player) {
        return ranks.read("Profit", [&](const RankBoard& b) { return b.rankOf(player); });
    };
    EXPECT_EQ(rankOf("c"), std::make_pair(std::int64_t{2}, std::int32_t{5}));
    ASSERT_TRUE(store.updateStatistic("b", "Profit", 80000, Aggregation::Last, 1));
    EXPECT_EQ(rankOf("a"), std::make_pair(std::int64_t{1}, std::int32_t{70000}));
}

// A database restart cuts the pool's connections. A transaction cut before its commit runs
// again on a new connection; a single statement that may have been applied is reported as
// unavailable instead of sent twice; either way the next call finds a working connection.
TEST(SharedDatabase, CutConnectionsAreReplaced) {
    PostgresDatabase db;
    PostgresStore store(db.url(), 1);
    const auto cut = [&] {
        pqxx::connection c(db.url());
        pqxx::nontransaction tx(c);
        const char* others = "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";
        tx.exec(std::string("SELECT pg_terminate_backend(pid) ") + others);
        // Terminating only asks; wait until they are gone.
        for (int i = 0; i < 500 && tx.exec(std::string("SELECT count(*) ") + others)[0][0].as<int>() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    ASSERT_TRUE(store.updateStatistic("p1", "Sold", 1, Aggregation::Sum, 1));
    cut();
    try {
        store.updateStatistic("p1", "Sold", 1, Aggregation::Sum, 1);
        ADD_FAILURE() << "a cut single statement was sent again";
    } catch (const ServiceError& e) {
        EXPECT_EQ(e.code(), ErrorCode::ServiceUnavailable);
    }
    EXPECT_EQ(store.statisticsOf("p1"), (std::vector<std::pair<std::string, std::int32_t>>{{"Sold", 1}}));
    cut();
    EXPECT_EQ(store.changeBalance("p1", "CO", 5, 0, 100), 5);
}

// An older server must not write to a database whose schema a newer one has moved on.
TEST(SharedDatabase, ASchemaNewerThanTheServerIsRefused) {
    {
        PostgresDatabase db;
        { PostgresStore store(db.url(), 1); }
        {
            pqxx::connection c(db.url());
            pqxx::nontransaction(c).exec("UPDATE schema_version SET version = version + 1");
        }
        EXPECT_THROW(PostgresStore(db.url(), 1), ServiceError);
    }
    const auto path = std::filesystem::temp_directory_path() / ("fs-schema-" + std::to_string(::getpid()) + ".sqlite");
    { SqliteStore store(path.string()); }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE schema_version SET version = version + 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_THROW(SqliteStore(path.string()), ServiceError);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
}  // namespace backend::testing
