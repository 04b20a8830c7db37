// The real game on a shared server instead of its embedded backend: a first session buys a
// house, and the next start finds it on the server.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/game_driver.hpp"
#include "server_support/server_process.hpp"

using e2e::Game;
using e2e::Json;
namespace fs = std::filesystem;

namespace {

using e2e::kPanel;

using SharedServerSession = e2e::GameTest;

TEST_F(SharedServerSession, FirstSessionBuysAHouseThatTheNextStartFindsOnTheServer) {
    serversupport::ServerProcess server(dir / "server");
    ASSERT_TRUE(server.started());
    const std::vector<std::string> onServer{"--backend", server.url()};
    std::string houseID;
    {
        Game g(data, dir / "first.txt", onServer);
        // Bought once the server keeps the house's record.
        houseID = e2e::buyFirstListing(g, e2e::Purpose::Sale).houseID;
        ASSERT_FALSE(houseID.empty());
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }
    EXPECT_FALSE(fs::exists(data / "backend.sqlite")) << "the game used its embedded backend";
    {
        Game g(data, dir / "second.txt", onServer);
        ASSERT_TRUE(g.until([&] { return g.inGameplay() && !g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty(); }))
            << g.errors();
        const std::string house = g.get(kPanel, "CurrentActiveHouses", "activeHouses")[0].get<std::string>();
        EXPECT_EQ(g.get(house, "HouseBaseValueHolder", "houseID"), houseID);
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }
    EXPECT_EQ(server.stop(), 0);
}

TEST_F(SharedServerSession, ServerThatCannotBeReachedIsTheServiceUnavailableErrorTheGameHandles) {
    Game g(data, dir / "down.txt", {"--backend", "http://127.0.0.1:9"});
    ASSERT_TRUE(g.process->started());
    g.advance(3);
    g.process->send(Json{{"op", "backend"}, {"operation", "GetServerTime"}, {"args", Json::object()}}.dump());
    const auto line = g.process->readLine();
    ASSERT_TRUE(line);
    const Json a = Json::parse(*line);
    EXPECT_FALSE(a.value("ok", true));
    EXPECT_EQ(a.value("code", 0), 1123) << *line;
    g.advance(3);  // still running, still answering
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

}  // namespace
