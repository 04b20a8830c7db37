// Several players on one embedded backend, each made by a game run of its own through the
// backend operations; the last one opens the leaderboard and finds them all in order, with
// its own row highlighted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/game_driver.hpp"

using e2e::Game;
using e2e::Json;
using LeaderboardSession = e2e::GameTest;

namespace {

const std::string kBoard = "/Gameplay/Canvas/Leaderboard";
const std::string kRows = kBoard + "/Global/Scroll/Entries/Row";

struct Player {
    const char* name;
    int profit;
    int sold;
};

// A game run as a new player (a fresh device identity) that sets its name and statistics.
void playAs(const e2e::fs::path& data, const e2e::fs::path& err, const Player& p, bool newDevice) {
    if (newDevice) {
        e2e::fs::remove(data / "credentials.json");
        e2e::fs::remove(data / "prefs.json");
    }
    Game g(data, err);
    ASSERT_TRUE(g.until([&] { return g.inGameplay(); }, 0.5)) << g.errors();
    auto backend = [&](const std::string& operation, Json args) {
        g.ask({{"op", "backend"}, {"operation", operation}, {"args", std::move(args)}});
    };
    backend("UpdateDisplayName", {{"displayName", p.name}});
    backend("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", p.profit}});
    backend("UpdatePlayerStatistics", {{"statisticName", "SoldHouses"}, {"statisticValue", p.sold}});
    EXPECT_EQ(g.quit(), 0);
}

TEST_F(LeaderboardSession, TheBoardShowsEveryPlayerInOrderWithThePlayersOwnRow) {
    const Player others[] = {{"Margaret Hill", 912000, 1500}, {"Bobby Tables", 310000, 12}, {"Priya Raman", -1200, 3}};
    for (const Player& p : others) playAs(data, dir / "err.txt", p, true);
    playAs(data, dir / "err.txt", {"Ann Lee", 200000, 2}, true);

    // The same player again: the board is built from what the sign-in fetched.
    Game g(data, dir / "err.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay(); }, 0.5)) << g.errors();
    g.advance(4);
    g.ask({{"op", "call"}, {"path", kBoard}, {"component", "LeaderboardManager"}, {"method", "ShowLeaderboard"}});
    g.advance(0.5);
    // Signed in by device only: the prompt to keep the account comes first; closing it opens the board.
    g.tap("/Gameplay/Canvas/AccountUpgrade/LeaderBoardAccPrompt/Window/CloseButton");
    g.advance(0.5);
    ASSERT_TRUE(g.shown(kBoard));

    auto text = [&](int row, const std::string& label) {
        return g.get(kRows + std::to_string(row) + "/" + label, "Text", "text").get<std::string>();
    };
    const std::vector<std::vector<std::string>> expected = {{"1", "Margaret H.", "912,000", "1.5K"},
                                                            {"2", "Bobby T.", "310,000", "12"},
                                                            {"3", "Ann L.", "200,000", "2"},
                                                            {"4", "Priya R.", "-1,200", "3"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(i, "Position"), expected[i][0]);
        EXPECT_EQ(text(i, "Name"), expected[i][1]);
        EXPECT_EQ(text(i, "Profit"), expected[i][2]);
        EXPECT_EQ(text(i, "Sold"), expected[i][3]);
        EXPECT_EQ(g.shown(kRows + std::to_string(i) + "/YellowBG"), i == 2);
    }
    EXPECT_FALSE(g.shown(kRows + "4"));
    EXPECT_FALSE(g.shown(kBoard + "/Global/PinnedRow"));
    EXPECT_EQ(g.quit(), 0);
}

}  // namespace
