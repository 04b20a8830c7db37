// A change that would count twice (currencies, statistics) is made once under its request key:
// the change and its kept reply are one transaction on either store.
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <pqxx/pqxx>

#include "service_fixture.hpp"

namespace backend::testing {
namespace {

// Two services on one database, as two servers would be: SQLite on a file, or PostgreSQL.
class KeptReplies : public ::testing::TestWithParam<StoreKind> {
protected:
    KeptReplies() {
        if (GetParam() == StoreKind::Postgres) {
            database = std::make_unique<PostgresDatabase>();
        } else {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
        for (int i = 0; i < 2; ++i) {
            if (database) stores[i] = std::make_unique<PostgresStore>(database->url(), 4);
            else stores[i] = std::make_unique<SqliteStore>((dir / "players.db").string());
            ServiceSettings s;
            s.passwordHashStrength = PasswordHashStrength::Minimum;
            services[i] = std::make_unique<Service>(*stores[i], s);
        }
    }
    ~KeptReplies() override {
        for (auto& s : services) s.reset();
        for (auto& s : stores) s.reset();
        std::filesystem::remove_all(dir);
    }

    // Refuses, or again allows, every new kept reply: a disk or database failing at that moment.
    void refuseKeeping(bool refuse) {
        if (database) {
            pqxx::connection c(database->url());
            pqxx::nontransaction(c).exec(refuse ? "ALTER TABLE kept_replies ADD CONSTRAINT refused CHECK (false) NOT VALID"
                                                : "ALTER TABLE kept_replies DROP CONSTRAINT refused");
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "players.db").string().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const char* sql = refuse ? "CREATE TRIGGER refused BEFORE INSERT ON kept_replies BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END"
                                 : "DROP TRIGGER refused";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    Outcome call(int server, const std::string& op, const Json& args, const std::string& key) {
        return services[server]->handle(op, args, {ticket, kLoopbackAddress, key});
    }
    std::int64_t gems() {
        return call(0, "FetchPlayerInventoryAndCurrencies", Json::object(), "").result["VirtualCurrency"].value("GM", -1);
    }
    void signIn() {
        const Outcome out = services[0]->handle(
            "SilentlyAuthenticate", {{"titleId", "flipstead"}, {"deviceId", "kept-1"}, {"createAccount", true}}, {});
        ASSERT_TRUE(out.ok) << out.errorMessage;
        ticket = out.result.value("SessionTicket", "");
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fs-kept-replies-" + std::to_string(getpid()));
    std::unique_ptr<PostgresDatabase> database;  // outlives the stores
    std::unique_ptr<Store> stores[2];
    std::unique_ptr<Service> services[2];
    std::string ticket;
};

TEST_P(KeptReplies, AChargeWhoseReplyCannotBeKeptIsNotMade) {
    signIn();
    const Json charge{{"currency", "GM"}, {"amount", 5}};
    const std::int64_t before = gems();
    refuseKeeping(true);
    const Outcome refused = call(0, "SubtractUserCurrency", charge, "charge-1");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(gems(), before) << "the charge stayed though its reply was not kept";

    // The client sends it again under the same key once the store is well: taken once.
    refuseKeeping(false);
    const Outcome made = call(0, "SubtractUserCurrency", charge, "charge-1");
    ASSERT_TRUE(made.ok) << made.errorMessage;
    EXPECT_EQ(call(1, "SubtractUserCurrency", charge, "charge-1").result, made.result);
    EXPECT_EQ(gems(), before - 5);
}

// A client that gave up waiting sends the same key to the other server while the first
// still works on it: whichever keeps its reply first made the change, the other answers it.
TEST_P(KeptReplies, TheSameKeyAtTwoServersAtOnceIsMadeOnce) {
    signIn();
    const std::int64_t before = gems();
    constexpr int kKeys = 20;
    for (int k = 0; k < kKeys; ++k) {
        const std::string key = "add-" + std::to_string(k);
        const Json add{{"currency", "GM"}, {"amount", 1}};
        std::atomic<int> ready{0};
        Outcome outs[2];
        std::thread threads[2];
        for (int s = 0; s < 2; ++s) {
            threads[s] = std::thread([&, s] {
                ++ready;
                while (ready.load() < 2) {
                }
                outs[s] = call(s, "AddUserCurrency", add, key);
            });
        }
        for (auto& t : threads) t.join();
        ASSERT_TRUE(outs[0].ok && outs[1].ok) << outs[0].errorMessage << " / " << outs[1].errorMessage;
        EXPECT_EQ(outs[0].result, outs[1].result) << key;
    }
    EXPECT_EQ(gems(), before + kKeys);
}

// A journaled file has one store: the changes it has not written to the database are its own.
INSTANTIATE_TEST_SUITE_P(Stores, KeptReplies, kSharedStores, storeName);

}  // namespace
}  // namespace backend::testing
