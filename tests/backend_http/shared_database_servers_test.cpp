// Two servers behind one load balancer: a player signed in through one is served by the other.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server_support/postgres_cluster.hpp"
#include "server_support/server_process.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using serversupport::PostgresCluster;
using serversupport::ServerProcess;

// The reply's data, or null when the call failed.
Json call(const ServerProcess& server, const std::string& op, const Json& args, const std::string& ticket = "",
          const std::string& requestKey = "") {
    // Each call builds its own client, so only the arguments, the ticket and the request key carry
    // anything from one call to the next.
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(10, 0);
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Session-Ticket", ticket);
    if (!requestKey.empty()) headers.emplace("Idempotency-Key", requestKey);
    const auto res = client.Post(("/Client/" + op).c_str(), headers, args.dump(), "application/json");
    // A failed call is recorded here but does not end the test. GoogleTest's ASSERT macros need a
    // function returning void, so the caller gets null and has to check it where it matters.
    EXPECT_TRUE(res && res->status == 200) << op << ": " << (res ? res->body : "no reply");
    if (!res || res->status != 200) return nullptr;
    return Json::parse(res->body)["data"];
}

TEST(SharedDatabaseServers, APlayerSignedInThroughOneServerIsServedByTheOther) {
    const std::string database = PostgresCluster::shared().createDatabase();
    // The process id keeps test processes running at the same time out of each other's folders,
    // and the removal below clears what an earlier run with the same id left.
    const fs::path root = fs::temp_directory_path() / ("fs-two-servers-" + std::to_string(getpid()));
    fs::remove_all(root);
    {
        // The servers get separate folders but the same database name. The block ends their
        // lifetime before the database is dropped and the folders are removed.
        ServerProcess a(root / "a", {"--database", database});
        ServerProcess b(root / "b", {"--database", database});
        ASSERT_TRUE(a.started() && b.started());

        const Json in = call(a, "SilentlyAuthenticate",
                             {{"titleId", "flipstead"}, {"deviceId", "dev-shared"}, {"createAccount", true}});
        // A failed sign-in gives null, which cannot be indexed by key, so the test stops here.
        ASSERT_TRUE(in.is_object());
        const std::string ticket = in["SessionTicket"], player = in["PlayFabId"];

        call(b, "UpdateUserData", {{"data", {{"lasthouse", "written through b"}}}, {"permission", "Private"}}, ticket);
        // This reply is the baseline for the later currency checks, so the starting balance need
        // not be known.
        const Json balance = call(b, "AddUserCurrency", {{"amount", 7}, {"currency", "GM"}}, ticket);
        call(b, "UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 1234}}, ticket);

        const Json data = call(a, "GetUserData", {{"getKeys", {"lasthouse"}}}, ticket);
        EXPECT_EQ(data["Data"]["lasthouse"]["Value"], "written through b");
        EXPECT_EQ(call(a, "FetchPlayerInventoryAndCurrencies", Json::object(), ticket)["VirtualCurrency"]["GM"],
                  balance["Balance"]);
        const Json board = call(a, "GetLeaderboard", {{"statisticName", "Profit"}}, ticket)["Leaderboard"];
        // The database is new and one player has posted a score, so one row is expected; stopping
        // here also protects the indexing below.
        ASSERT_EQ(board.size(), 1u);
        EXPECT_EQ(board[0]["PlayFabId"], player);
        EXPECT_EQ(board[0]["StatValue"], 1234);

        // A charge whose reply was lost, sent again to the other server, is taken once.
        const Json charge{{"amount", 3}, {"currency", "GM"}};
        const Json first = call(a, "SubtractUserCurrency", charge, ticket, "charge-1");
        EXPECT_EQ(call(b, "SubtractUserCurrency", charge, ticket, "charge-1"), first);
        // From a balance of 50, one charge leaves 47, while charging both requests would leave 44
        // and fail here.
        EXPECT_EQ(call(b, "FetchPlayerInventoryAndCurrencies", Json::object(), ticket)["VirtualCurrency"]["GM"],
                  balance["Balance"].get<int>() - 3);

        // Signing in again through the other server finds the same account.
        const Json again = call(b, "SilentlyAuthenticate",
                                {{"titleId", "flipstead"}, {"deviceId", "dev-shared"}, {"createAccount", false}});
        // With createAccount false, the device id alone has to lead back to the first account.
        EXPECT_EQ(again["PlayFabId"], player);
        EXPECT_EQ(a.stop(), 0);
        EXPECT_EQ(b.stop(), 0);
    }
    PostgresCluster::shared().dropDatabase(database);
    fs::remove_all(root);
}

}  // namespace
