/*
 * Checks how the wallet turns cash into a level, settles the tutorial state, records the last sold
 * house, rolls back an interrupted sale and fetches the leaderboards. Apart from the table of cash
 * bands, the tests sign in by device, call the wallet, run the world until a log line or value
 * shows that the replies are in, and then compare the wallet's fields with what the backend holds.
 * Recorded requests are cleared where a test counts just those its own calls cause.
 */
#include <gtest/gtest.h>

#include "game_world.hpp"

namespace gametest {
namespace {

using game::PlayerDataWarehouse;

// A band includes its upper end: 100000 is still level 0 and 100001 is level 1. Up to 40000, and
// for negative cash, there is no level at all, which is not the same as level 0. Above 6000000 the
// level stays at 20, even at the largest int32_t.
TEST(Wallet, LevelFollowsTheCashBands) {
    struct Case {
        int32_t cash;
        std::optional<int32_t> level;
    };
    const std::vector<Case> cases{{0, std::nullopt},       {40000, std::nullopt}, {40001, 0},       {100000, 0},
                                  {100001, 1},             {150000, 2},           {480001, 8},      {6000000, 19},
                                  {6000001, 20},           {INT32_MAX, 20},       {-5, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(PlayerDataWarehouse::LevelForCash(c.cash), c.level) << c.cash;
}

TEST(Wallet, LevelChangeIsStoredAndReportedAndAnUnchangedOneIsNot) {
    GameWorld g("wallet-level");
    g.signInByDevice();
    auto* w = g.wallet;
    // Starting from 3 makes the result a drop: 150000 is level 2, so the level follows the cash
    // down as well as up.
    w->level = 3;
    w->cash = 150000;
    w->UpdatePlayerLevel();
    EXPECT_EQ(w->level, 2);
    ASSERT_TRUE(g.runUntil([&] { return g.logged("UpdateUserDataSuccess"); }));
    EXPECT_EQ(g.data().at("level"), "2");

    // The same band again, and a balance under every band: nothing stored, Level0 reported.
    g.client.sent.clear();
    w->UpdatePlayerLevel();
    w->cash = 40000;
    w->UpdatePlayerLevel();
    EXPECT_EQ(w->level, 2);
    g.settle();
    EXPECT_TRUE(g.client.of("UpdateUserData").empty());
    std::vector<std::string> names;
    for (const auto& e : g.analytics.events()) {
        EXPECT_EQ(e["status"], "complete");
        names.push_back(e["name"]);
    }
    // One event for each of the three calls. The unchanged band is reported as Level0, not as
    // Level2, and so is the balance below the bands.
    EXPECT_EQ(names, (std::vector<std::string>{"Level2", "Level0", "Level0"}));
}

TEST(Wallet, FailedLevelUpdateKeepsTheNewLevelAndLogs) {
    GameWorld g("wallet-level-fail");
    g.signInByDevice();
    g.backend.faults().add("UpdateUserData", 1123, "service unavailable");
    g.wallet->cash = 700000;
    g.wallet->UpdatePlayerLevel();
    ASSERT_TRUE(g.runUntil([&] { return g.logged("UpdateUserDataFailed error: service unavailable"); }));
    // The level is set in the wallet without waiting for the backend and is not taken back on
    // failure, so the two differ here: 10 in the wallet, no entry in the stored data.
    EXPECT_EQ(g.wallet->level, 10);
    EXPECT_FALSE(g.data().count("level"));
}

TEST(Wallet, TutorialCompletionNeedsAllSevenKeysAndIsSentOnce) {
    GameWorld g("wallet-tutorial");
    g.signInByDevice();
    g.client.sent.clear();
    for (const char* k : {"tut_HUD", "tut_managers", "tut_workshop", "tut_rain", "tut_renovationManagers",
                          "tut_storelisting"})
        eng::Prefs::SetInt(k, 1);
    // Six keys are set and the seventh is 0, so this one key decides the result of the next calls.
    eng::Prefs::SetInt("tut_openhouse", 0);
    g.wallet->isTutorialFinished = true;  // the backend's word does not count without the keys
    EXPECT_FALSE(g.wallet->IsTutorialsFinished());
    g.wallet->isTutorialFinished = false;
    EXPECT_FALSE(g.wallet->IsTutorialsFinished());
    eng::Prefs::SetInt("tut_openhouse", 1);
    EXPECT_TRUE(g.wallet->IsTutorialsFinished());
    EXPECT_TRUE(g.wallet->IsTutorialsFinished());
    g.settle();
    // Two calls answered true, but the completion was stored once.
    ASSERT_EQ(g.client.of("UpdateUserData").size(), 1u);
    EXPECT_EQ(g.data().at("tutfinished"), "true");
}

TEST(Wallet, PinningTheLastSoldHouseStoresItAndDropsItsRecordInOneUpdate) {
    GameWorld g("wallet-pin");
    g.signInByDevice();
    g.ask("UpdateUserData", {{"data", {{"hr5c2_123456i2", "{}"}, {"hg1c1_000001i0", "{}"}}}});
    g.client.sent.clear();
    // The record to drop is found from the second id and the last argument: "hr5c2_123456", "i"
    // and 2 give "hr5c2_123456i2". The first id is the one stored as the last house. The two ids
    // differ so that a mix-up would show, and the other seeded record has to survive.
    g.wallet->PinLastHouseBought("hr5c2_654321", "hr5c2_123456", 90000, 150000, 2);
    ASSERT_TRUE(g.runUntil([&] { return g.logged("UpdateUserDataSuccess"); }));
    EXPECT_TRUE(g.logged("REmoveHOUSE: hr5c2_123456i2"));
    ASSERT_EQ(g.client.of("UpdateUserData").size(), 1u);
    const auto data = g.data();
    EXPECT_EQ(data.at("lasthouse"), R"({"houseID":"hr5c2_654321","spentValue":90000,"soldValue":150000})");
    EXPECT_FALSE(data.count("hr5c2_123456i2"));
    EXPECT_TRUE(data.count("hg1c1_000001i0"));
}

TEST(Wallet, InterruptedSaleIsRolledBackOnceSixSecondsAfterStart) {
    GameWorld g("wallet-recovery");
    g.signInByDevice();
    const int32_t before = g.balance("CH");
    // Absent: nothing happens.
    g.runFor(6.5);
    EXPECT_EQ(g.wallet->cash, 0);

    // A 0 here marks the sale as interrupted. The wallet's cash goes back to CurrentCash, 50000,
    // while the backend balance is lowered by CurrentOffer, 120000.
    eng::Prefs::SetInt("OfferComplete", 0);
    eng::Prefs::SetInt("CurrentCash", 50000);
    eng::Prefs::SetInt("CurrentOffer", 120000);
    // A second copy removes its own object; the first stays the instance.
    eng::Ref<eng::Object> second(g.world.createObject("Second"));
    second->AddComponent<PlayerDataWarehouse>();
    g.world.frame(1.0 / 30);
    g.world.frame(1.0 / 30);
    EXPECT_FALSE(second);
    EXPECT_EQ(PlayerDataWarehouse::Instance(), g.wallet);
    // The next start of the app.
    g.world.Destroy(static_cast<eng::Component*>(g.wallet));
    g.world.frame(1.0 / 30);
    auto* fresh = g.world.createObject("Wallet")->AddComponent<PlayerDataWarehouse>();
    // At 5.5 seconds the rollback must not have run yet. It is due at six.
    g.runFor(5.5);
    EXPECT_EQ(fresh->cash, 0);
    ASSERT_TRUE(g.runUntil([&] { return fresh->cash == 50000 && g.mentioned("SubtractUnCompleteSuccess: "); }));
    // This value is what makes the rollback happen once: the later call finds 1 and leaves the
    // balance alone.
    EXPECT_EQ(eng::Prefs::GetInt("OfferComplete", -1), 1);
    EXPECT_EQ(g.balance("CH"), before - 120000);
    fresh->DelayedCashCheck();  // a second start does nothing
    g.settle();
    EXPECT_EQ(g.balance("CH"), before - 120000);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST(Wallet, LeaderboardChainFillsEachListInTurnAndStopsAtAFailure) {
    GameWorld g("wallet-boards");
    g.signInByDevice();
    g.ask("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 5000}});
    auto* w = g.wallet;
    // An old entry serves as a marker: if it is still there after the failure, the chain never
    // reached the friends list.
    w->friendLeaderboardData = {game::PlayerLeaderboardEntry{}};
    w->friendLeaderboardData[0].DisplayName = "old";

    // Fails the second step. The global list is filled before it, and the lists after it stay
    // untouched.
    g.backend.faults().add("GetLeaderboardAroundPlayer", 1123, "boards down");
    w->FetchLeaderboardData(true);
    ASSERT_TRUE(g.runUntil([&] { return g.logged("LeaderboardFailed error: boards down"); }));
    ASSERT_EQ(w->globalLeaderboardData.size(), 1u);
    EXPECT_EQ(w->globalLeaderboardData[0].StatValue, 5000);
    EXPECT_EQ(w->globalLeaderboardData[0].PlayFabId, g.backend.playerId());
    EXPECT_TRUE(w->currentPlayerGlobalLeaderboard.empty());
    ASSERT_EQ(w->friendLeaderboardData.size(), 1u);
    EXPECT_EQ(w->friendLeaderboardData[0].DisplayName, "old");
    EXPECT_TRUE(w->isLeaderboardRefresh);  // stays set until a chain completes

    // The fault is used up by the first chain, so this one runs through all four lists and clears
    // the refresh flag at its end.
    w->FetchLeaderboardData(true);
    ASSERT_TRUE(g.runUntil([&] { return g.logged("GetFriendLeaderboardAroundPlayerSuccess"); }));
    EXPECT_TRUE(g.logged("GetFriendLeaderboardSuccess"));
    EXPECT_EQ(w->currentPlayerGlobalLeaderboard.size(), 1u);
    ASSERT_EQ(w->currentPlayerFriendLeaderboard.size(), 1u);
    EXPECT_EQ(w->currentPlayerFriendLeaderboard[0].Position, 0);
    EXPECT_FALSE(w->isLeaderboardRefresh);
}

}  // namespace
}  // namespace gametest
