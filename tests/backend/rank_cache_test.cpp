/*
 * Checks the ranked boards kept in memory against a plain sorted list and against the store
 * beneath them. A map from player to value serves as the model: each write goes to it and to the
 * code under test, and sorted() turns it into the expected ranking. The first test drives a
 * RankBoard alone. The later ones run two servers on one database, where a write through one must
 * show in the answers of the other, also after a restart and while writer threads are busy.
 */
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "backend/rank_board.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

using Model = std::map<std::string, std::int32_t>;

// The reference order: higher values first, equal ones by ascending id. With a = 5, b = 7 and c =
// 5 the result is b, a, c.
std::vector<StatRow> sorted(const Model& model) {
    std::vector<StatRow> rows;
    for (const auto& [id, value] : model) rows.push_back({id, value});
    std::sort(rows.begin(), rows.end(), [](const StatRow& a, const StatRow& b) {
        return a.value != b.value ? a.value > b.value : a.playerId < b.playerId;
    });
    return rows;
}

// Compares a page that starts at position from with the same stretch of the full list. The first
// check keeps the indexing inside want. Only the rows returned are compared; their number is for
// the caller to check.
void expectSameRows(const std::vector<StatRow>& got, const std::vector<StatRow>& want, std::size_t from) {
    ASSERT_LE(from + got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].playerId, want[from + i].playerId) << "at " << from + i;
        EXPECT_EQ(got[i].value, want[from + i].value) << "at " << from + i;
    }
}

// Thousands of players over a few blocks, loaded at once and then moved one by one: values
// at the int32 ends, below zero, and so few distinct ones that most rows tie.
TEST(RankBoard, MatchesASortAfterManyMoves) {
    // A fixed seed gives the same moves on each run, so a failure can be repeated.
    std::mt19937 random(11);
    const std::int32_t picks[] = {INT32_MIN, -70'000, -1, 0, 5, 65'536, INT32_MAX};
    // About half the values come from the list of extremes and the rest from 0 to 49.
    const auto pick = [&]() -> std::int32_t {
        return random() % 2 ? picks[random() % std::size(picks)] : static_cast<std::int32_t>(random() % 50);
    };
    Model model;
    std::vector<StatRow> initial;
    for (int i = 0; i < 1500; ++i) {
        // 1500 draws from 3000 ids repeat some of them, which puts the same player into the
        // initial rows more than once.
        const std::string id = "p" + std::to_string(random() % 3000);
        initial.push_back({id, pick()});
        model[id] = initial.back().value;  // a player listed twice keeps the later value
    }
    RankBoard board;
    board.assign(initial);
    // Ids not in the initial rows turn up here as well, so set() both adds players and moves those
    // already ranked.
    for (int i = 0; i < 20'000; ++i) {
        const std::string id = "p" + std::to_string(random() % 3000);
        model[id] = pick();
        board.set(id, model[id]);
    }

    const auto want = sorted(model);
    ASSERT_EQ(board.size(), static_cast<std::int64_t>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Holds the position and the value, or nothing for a player who is not on the board.
        const auto rank = board.rankOf(want[i].playerId);
        ASSERT_TRUE(rank) << want[i].playerId;
        ASSERT_EQ(rank->first, static_cast<std::int64_t>(i)) << want[i].playerId << " at " << want[i].value;
        EXPECT_EQ(rank->second, want[i].value);
    }
    expectSameRows(board.page(0, board.size()), want, 0);
    // Starts on both sides of multiples of 512, so a page crosses them: 7 rows from 511 reach 517.
    // The last start has only 3 rows left, and the page is cut to those.
    for (const std::size_t start : {std::size_t{511}, std::size_t{512}, std::size_t{1023}, std::size_t{1024}, want.size() - 3}) {
        const auto page = board.page(static_cast<std::int64_t>(start), 7);
        EXPECT_EQ(page.size(), std::min<std::size_t>(7, want.size() - start));
        expectSameRows(page, want, start);
    }
    // A start just past the last row gives an empty page, and an unknown player no rank; neither
    // is an error.
    EXPECT_TRUE(board.page(board.size(), 5).empty());
    EXPECT_FALSE(board.rankOf("nobody"));
}

using BoardNames = ServiceTest;
INSTANTIATE_TEST_SUITE_P(Stores, BoardNames, kStores, storeName);

// Nine rows are written under three names, in an order that is not alphabetical. The answer must
// hold each name once and sorted.
TEST_P(BoardNames, EveryStatisticWithAValueOnce) {
    EXPECT_TRUE(store->statisticNames().empty());
    for (const char* player : {"p1", "p2", "p3"})
        for (const char* name : {"SoldHouses", "Profit", "A"}) ASSERT_TRUE(store->updateStatistic(player, name, 1, Aggregation::Last, 1));
    EXPECT_EQ(store->statisticNames(), (std::vector<std::string>{"A", "Profit", "SoldHouses"}));
}

// Two servers on one database (a SQLite file or a PostgreSQL database), each with its own
// cache: whichever one a write went through, both answer with the board the store holds.
class SharedBoards : public ::testing::TestWithParam<StoreKind> {
protected:
    // The service is built on *store. Members are destroyed in reverse order, so the service goes
    // before the store it uses.
    struct Server {
        std::unique_ptr<Store> store;
        std::unique_ptr<Service> service;
    };

    // With PostgreSQL dir stays empty, which is how the destructor knows that there is no
    // directory to remove.
    SharedBoards() {
        if (GetParam() == StoreKind::Postgres) {
            database = std::make_unique<PostgresDatabase>();
        } else {
            dir = std::filesystem::temp_directory_path() / ("fs-ranks-" + std::to_string(::getpid()));
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
    }
    ~SharedBoards() override {
        // The servers must let go of the database before its files are deleted. The PostgreSQL
        // database is declared before them and so is destroyed after them.
        servers.clear();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Adds another server on the same database; nothing already stored is reset. The returned
    // reference is good until that server is erased.
    Server& start() {
        Server s;
        if (database)
            s.store = std::make_unique<PostgresStore>(database->url(), 2);
        else
            s.store = std::make_unique<SqliteStore>((dir / "backend.sqlite").string());
        ServiceSettings settings;
        settings.passwordHashStrength = PasswordHashStrength::Minimum;
        s.service = std::make_unique<Service>(*s.store, settings);
        // Moving hands over the pointers, while the store itself stays at the address the service
        // was given.
        servers.push_back(std::move(s));
        return servers.back();
    }

    Json call(Server& s, const std::string& op, const Json& args, const std::string& ticket = "") {
        const Outcome out = s.service->handle(op, args, {ticket, kLoopbackAddress});
        EXPECT_TRUE(out.ok) << op << ": " << out.errorCode << " " << out.errorMessage;
        return out.result["Leaderboard"];
    }

    // Both boards of the server as the model has them: the top rows and each player's row.
    void expectBoard(Server& s, const Model& model, const std::map<std::string, std::string>& tickets) {
        const auto want = sorted(model);
        // 100 rows are more than the twelve players of the test, so the whole board comes back. It
        // is the same for any caller, so the first ticket will do.
        const Json top = call(s, "GetLeaderboard", {{"statisticName", "Profit"}, {"maxResultsCount", 100}},
                              tickets.begin()->second);
        ASSERT_EQ(top.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(top[i]["PlayFabId"], want[i].playerId) << "at " << i;
            EXPECT_EQ(top[i]["StatValue"], want[i].value) << "at " << i;
        }
        // The row around a player is found from the caller's session, so each player asks with
        // their own ticket.
        for (std::size_t i = 0; i < want.size(); ++i) {
            const Json row = call(s, "GetLeaderboardAroundPlayer", {{"statisticName", "Profit"}, {"maxResultsCount", 1}},
                                  tickets.at(want[i].playerId));
            ASSERT_EQ(row.size(), 1u);
            EXPECT_EQ(row[0]["Position"], i) << want[i].playerId;
        }
    }

    std::unique_ptr<PostgresDatabase> database;
    std::filesystem::path dir;
    std::deque<Server> servers;  // references stay valid as servers start and stop
};
INSTANTIATE_TEST_SUITE_P(Stores, SharedBoards, kSharedStores, storeName);

TEST_P(SharedBoards, EveryServerAnswersWithTheStoresBoardAfterWritesAndARestart) {
    // Both servers are up before the first write, so neither can get by with a board loaded after
    // the last one.
    Server& a = start();
    Server& b = start();
    std::map<std::string, std::string> tickets;  // player id: ticket
    for (int i = 0; i < 12; ++i) {
        const Json r = a.service->call("SilentlyAuthenticate",
                                       {{"titleId", "flipstead"}, {"deviceId", "d" + std::to_string(i)}, {"createAccount", true}},
                                       "");
        tickets[r["PlayFabId"]] = r["SessionTicket"];
    }
    std::mt19937 random(3);
    Model model;
    for (int round = 0; round < 4; ++round) {
        // Both caches hold the board before these writes, half of them through each server.
        int n = 0;
        for (const auto& [id, ticket] : tickets) {
            // Leaves out about a third of the players each round, so some keep an older value and
            // some may have none yet.
            if (random() % 3 == 0) continue;
            const auto value = static_cast<std::int32_t>(random() % 4) * 10;  // few values: many ties
            // n counts the writes made, not the players passed over, so the servers take turns: b
            // gets the first write, a the second.
            const Outcome out = (n++ % 2 ? a : b)
                                    .service->handle("UpdatePlayerStatistics",
                                                     {{"statisticName", "Profit"}, {"statisticValue", value}},
                                                     {ticket, kLoopbackAddress});
            ASSERT_TRUE(out.ok) << out.errorMessage;
            // The newest value replaces the old one even when it is lower, so players move down as
            // well as up.
            model[id] = value;
        }
        expectBoard(a, model, tickets);
        expectBoard(b, model, tickets);
    }
    // A server that starts again reads the boards afresh.
    servers.erase(servers.begin());
    // The reference a went with the erased server and must not be used from here on; b still
    // stands.
    Server& again = start();
    // Fills the boards from the store before the first question, so what is compared was read from
    // the database and not built up by writes.
    again.service->loadLeaderboards();
    expectBoard(again, model, tickets);
}

// Writes through one server while another answers: each answer holds every write that was
// acknowledged before it was asked for, even when transactions commit out of their order.
TEST_P(SharedBoards, AnAnswerHoldsEveryWriteAcknowledgedBeforeIt) {
    Server& a = start();
    Server& b = start();
    constexpr int kWriters = 4, kWrites = 150;
    // For each writer the last value whose write has returned, starting at 0. The writers set it
    // and the reading loop below looks at it.
    std::array<std::atomic<int>, kWriters> acknowledged{};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int v = 1; v <= kWrites; ++v) {
                // Each writer has a player of its own and counts up from 1 to 150, so a higher
                // value on the board always means a later write.
                ASSERT_TRUE(b.store->updateStatistic("w" + std::to_string(w), "Profit", v, Aggregation::Last, 1));
                // Set only after the store call has returned; any earlier and the reader would
                // demand a write that may not be committed.
                acknowledged[w] = v;
            }
        });
    // A cache of its own over the first server's store, while all writes go through the second, so
    // it learns of them only from the database.
    RankCache ranks(*a.store);
    bool done = false;
    while (!done) {
        std::array<int, kWriters> before{};
        // Noted before the read. Taken afterwards, it could include a write acknowledged while the
        // answer was being made, which that answer need not hold.
        for (int w = 0; w < kWriters; ++w) before[w] = acknowledged[w];
        // Decided from the same snapshot, so the loop still makes one last read in which all four
        // players must stand at 150.
        done = std::all_of(before.begin(), before.end(), [](int v) { return v == kWrites; });
        ranks.read("Profit", [&](const RankBoard& board) {
            for (int w = 0; w < kWriters; ++w) {
                const auto rank = board.rankOf("w" + std::to_string(w));
                // The board may be ahead of the snapshot but not behind it: with 40 noted, 41 is
                // fine and 39 is not. A player missing from the board counts as 0, which passes
                // only while none of their writes was acknowledged.
                EXPECT_GE(rank ? rank->second : 0, before[w]) << "writer " << w;
            }
        });
    }
    for (auto& t : writers) t.join();
}

}  // namespace
}  // namespace backend::testing
