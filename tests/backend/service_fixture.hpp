#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "backend/json_text.hpp"
#include "backend/postgres_store.hpp"
#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"
#include "server_support/postgres_cluster.hpp"

namespace backend::testing {

// JournaledSqlite is the server's form: a file whose data writes go through the journal.
enum class StoreKind { Sqlite, JournaledSqlite, Postgres };

inline std::string storeName(const ::testing::TestParamInfo<StoreKind>& info) {
    switch (info.param) {
        case StoreKind::Sqlite: return "Sqlite";
        case StoreKind::JournaledSqlite: return "JournaledSqlite";
        case StoreKind::Postgres: return "Postgres";
    }
    return "?";
}

// Every service test runs on each store: INSTANTIATE_TEST_SUITE_P(Stores, Fixture, kStores, storeName).
inline const auto kStores = ::testing::Values(StoreKind::Sqlite, StoreKind::JournaledSqlite, StoreKind::Postgres);
// The stores that several services (servers) can share: a journaled file has only one.
inline const auto kSharedStores = ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres);

// A folder of its own for a test's database file, removed with it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> count{0};
        path_ = std::filesystem::temp_directory_path() /
                ("fs-store-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh database of the program's cluster, dropped when the test ends.
class PostgresDatabase {
public:
    PostgresDatabase() : url_(serversupport::PostgresCluster::shared().createDatabase()) {}
    ~PostgresDatabase() { serversupport::PostgresCluster::shared().dropDatabase(url_); }
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;
    const std::string& url() const { return url_; }

private:
    std::string url_;
};

// A service on an empty database of the store the test is run for (SQLite in memory, a
// journaled SQLite file or a new PostgreSQL database), with a clock the test moves and the
// cheapest password hashing. Only the in-memory one forgets its data when rebuilt.
class ServiceTest : public ::testing::TestWithParam<StoreKind> {
protected:
    ServiceTest() {
        if (GetParam() == StoreKind::Postgres) database = std::make_unique<PostgresDatabase>();
        if (GetParam() == StoreKind::JournaledSqlite) folder = std::make_unique<TempFolder>();
        rebuild(defaultSettings());
    }
    ~ServiceTest() override {
        service.reset();
        store.reset();
    }

    static ServiceSettings defaultSettings() {
        ServiceSettings s;
        s.passwordHashStrength = PasswordHashStrength::Minimum;
        return s;
    }

    void rebuild(ServiceSettings settings) {
        service.reset();
        store.reset();
        if (database) {
            store = std::make_unique<PostgresStore>(database->url(), 4);
        } else if (folder) {
            SqliteStoreOptions options;
            options.journalData = true;
            store = std::make_unique<SqliteStore>((folder->path() / "backend.sqlite").string(), options);
        } else {
            store = std::make_unique<SqliteStore>(":memory:");
        }
        service = std::make_unique<Service>(*store, std::move(settings), [this] { return nowMs; });
    }

    Json ok(const std::string& op, const Json& args, const std::string& ticket = "") {
        const Outcome out = service->handle(op, args, {ticket, address});
        EXPECT_TRUE(out.ok) << op << " failed: " << out.errorCode << " " << out.errorMessage;
        sameAsText(op, args, ticket, out);
        return out.result;
    }

    // The error code of a call that must fail (0 when it succeeded).
    int fails(const std::string& op, const Json& args, const std::string& ticket = "") {
        const Outcome out = service->handle(op, args, {ticket, address});
        sameAsText(op, args, ticket, out);
        return out.ok ? 0 : out.errorCode;
    }

    // A read asked again for its text must answer the text of the same reply, or the same error;
    // some reads write their text without the tree, and the two must never drift apart.
    void sameAsText(const std::string& op, const Json& args, const std::string& ticket, const Outcome& tree) {
        if (!Service::onlyReads(op)) return;
        std::string text = "[";
        const Outcome out = service->handleText(op, args, {ticket, address}, text);
        EXPECT_EQ(out.ok, tree.ok) << op;
        EXPECT_EQ(out.errorCode, tree.errorCode) << op;
        EXPECT_EQ(text, tree.ok ? "[" + jsonText(tree.result) : "[") << op;
    }

    struct Session {
        std::string playerId;
        std::string ticket;
    };

    Session device(const std::string& deviceId) {
        const Json r = ok("SilentlyAuthenticate",
                          {{"titleId", "flipstead"}, {"deviceId", deviceId}, {"deviceModel", "pc"}, {"os", "Linux"},
                           {"createAccount", true}});
        return {r.value("PlayFabId", ""), r.value("SessionTicket", "")};
    }

    std::int64_t nowMs = 1'700'000'000'000;
    std::string address = kLoopbackAddress;  // where the calls come from
    std::unique_ptr<PostgresDatabase> database;  // declared before the store, so it outlives it
    std::unique_ptr<TempFolder> folder;          // likewise
    std::unique_ptr<Store> store;
    std::unique_ptr<Service> service;
};

constexpr int kInvalidParams = 1000, kAccountNotFound = 1001, kEmailTaken = 1006, kNameTaken = 1058;
constexpr int kNotAuthenticated = 2001, kTooManyKeys = 2002, kKeyTooLong = 2003, kValueTooLong = 2004,
              kDataTooLarge = 2005, kInsufficientRights = 2006, kInvalidCredentials = 2007, kInvalidSocialToken = 2008,
              kOutOfRange = 2009, kUnknownOperation = 2010, kNotFound = 2011, kAlreadyLinked = 2012,
              kInvalidRecoveryToken = 2013, kTooManySignIns = 2014, kAccountHasEmail = 2015,
              kInvalidReceipt = 2016, kReceiptAlreadyCredited = 2017;

}  // namespace backend::testing
