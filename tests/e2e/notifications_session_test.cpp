// The real game keeps its notifications in the data folder: one falls due while the game runs
// and is written to the log, and one still waiting is found again after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "e2e/game_driver.hpp"

using e2e::Game;
using e2e::Json;
using NotificationsSession = e2e::GameTest;

namespace {

const std::string kNotes = "/LocalNotificationManager";

Json call(Game& g, const std::string& method, Json args) {
    return g.ask({{"op", "call"}, {"path", kNotes}, {"component", "LocalNotificationManager"}, {"method", method},
                  {"args", std::move(args)}})["value"];
}

Json kept(const e2e::fs::path& data) {
    std::ifstream in(data / "notifications.json");
    return Json::parse(in, nullptr, false);
}

TEST_F(NotificationsSession, ANotificationFiresWhileTheGameRunsAndAWaitingOneOutlivesARestart) {
    {
        Game g(data, dir / "first.err");
        g.advance(1);
        ASSERT_FALSE(g.find("LocalNotificationManager").empty()) << g.errors();
        call(g, "CreateNotification", {"Roof is done", 2.5, ""});
        call(g, "CreateNotification", {"Offers are waiting", 5000, ""});
        EXPECT_TRUE(call(g, "HasNotification", {"Roof is done"}).get<bool>());
        g.advance(3);
        EXPECT_FALSE(call(g, "HasNotification", {"Roof is done"}).get<bool>());
        EXPECT_NE(g.errors().find("Notification: Roof is done"), std::string::npos) << g.errors();
        EXPECT_EQ(g.quit(), 0);
    }
    const Json file = kept(data);
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["channels"][0]["id"], "tavrinn");
    std::vector<std::string> bodies;
    for (const auto& n : file["notifications"]) bodies.push_back(n["body"].get<std::string>());
    EXPECT_EQ(bodies.size(), 4u);  // the waiting one and the three market teasers
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), "Offers are waiting"), bodies.end());

    Game again(data, dir / "second.err");
    again.advance(1);
    EXPECT_TRUE(call(again, "HasNotification", {"Offers are waiting"}).get<bool>());
    EXPECT_FALSE(call(again, "HasNotification", {"Roof is done"}).get<bool>());
    EXPECT_EQ(again.errors().find("Notification: Roof is done"), std::string::npos);
    EXPECT_EQ(again.quit(), 0);
}

}  // namespace
