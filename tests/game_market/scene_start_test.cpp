#include <gtest/gtest.h>

#include "engine/prefs.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/services/ads_m.hpp"
#include "game/ui/screen_helper.hpp"
#include "game_market_buy/market_scene.hpp"
#include "platform/ads/ad_networks.hpp"

namespace market_test {
namespace {

using Ads = plat::AdNetworks;

PlayerLeaderboardEntry row(const std::string& name, int32_t position, int32_t profit, int32_t sold = 0,
                           std::vector<std::string> countries = {}) {
    PlayerLeaderboardEntry e;
    e.DisplayName = name;
    e.Position = position;
    e.StatValue = profit;
    e.PlayFabId = name + "-id";
    if (sold) e.Profile.Statistics = {{"Profit", profit}, {"SoldHouses", sold}};
    for (auto& c : countries) e.Profile.Locations.push_back({c});
    return e;
}

// The market with the leaderboard screen and the ad service in place.
struct StartScene : MarketScene {
    explicit StartScene(const std::string& name) : MarketScene(name) {
        eng::Object* screen = hidden(canvas, "Leaderboard");
        board = w.createObject("Boards", screen)->AddComponent<LeaderboardManager>();
        invite = hidden(screen, "InviteFriends");
        friendsList = w.createObject("FriendsList", screen);
        board->InviteFriends = invite;
        board->friendsScrollView = friendsList;
        gc->LeaderboardScreen = screen;
        ads = w.createObject("Ads")->AddComponent<AdsM>();
        w.frame(1.0 / 30);
    }
    Ads& networks() { return Ads::of(w); }

    LeaderboardManager* board;
    eng::Object *invite, *friendsList;
    AdsM* ads;
};

TEST(SceneStart, TheLeaderboardIsFilledFromTheWalletsListsWhenTheSceneBegins) {
    StartScene s("start-board");
    auto* wallet = s.g.wallet;
    wallet->globalLeaderboardData = {row("Margaret", 0, 900000, 1500, {"US", "NL"}), row("Ann Lee", 1, 5000)};
    wallet->currentPlayerGlobalLeaderboard = {row("Ann Lee", 1, 5000)};
    wallet->friendLeaderboardData = {row("Ann Lee", 0, 5000), row("Bob", 1, 10)};
    wallet->currentPlayerFriendLeaderboard = {row("Ann Lee", 0, 5000)};
    s.g.runFor(2.5);
    EXPECT_TRUE(s.board->globalRows.empty());
    s.g.runFor(1.0);

    ASSERT_EQ(s.board->globalRows.size(), 2u);
    const auto& top = s.board->globalRows[0];
    EXPECT_EQ(top.position, 1);
    EXPECT_EQ(top.totalProfit, 900000);
    EXPECT_EQ(top.soldHouses, 1500);
    EXPECT_EQ(top.countryCode, "NL");  // the last location
    EXPECT_FALSE(top.isMe);
    EXPECT_TRUE(s.board->globalRows[1].isMe);
    EXPECT_EQ(s.board->localPlayerPosition, 2);
    // Two friends are too few for a board: the invitation shows instead.
    EXPECT_TRUE(s.board->friendsRows.empty());
    EXPECT_TRUE(s.invite->activeSelf());
    EXPECT_FALSE(s.friendsList->activeSelf());

    // Without a fresh start, filling goes on where it stopped: nothing is repeated.
    s.board->UnloadLeaderboard(false);
    EXPECT_EQ(s.board->globalRows.size(), 2u);
}

TEST(SceneStart, ARefreshFetchEndsWithTheLeaderboardRebuilt) {
    StartScene s("start-refresh");
    s.g.runFor(3.5);
    s.g.ask("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 5000}});
    s.board->globalRows = {LeaderboardManager::ReadRow(row("Stale", 0, 1), false)};
    s.board->index = 1;

    s.g.wallet->FetchLeaderboardData(true);
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.logged("GetFriendLeaderboardAroundPlayerSuccess"); }));
    ASSERT_EQ(s.board->globalRows.size(), 1u);
    EXPECT_EQ(s.board->globalRows[0].totalProfit, 5000);
    EXPECT_TRUE(s.board->globalRows[0].isMe);
    EXPECT_FALSE(s.g.wallet->isLeaderboardRefresh);
}

TEST(SceneStart, TheFirstGameStartAsksForABannerOnlyAndLaterOnesForAFullScreenAdvertToo) {
    for (const bool earlierStart : {false, true}) {
        StartScene s(earlierStart ? "start-ads-again" : "start-ads-first");
        if (earlierStart) eng::Prefs::SetInt("AFT", 1);
        s.g.runFor(3.5);
        EXPECT_EQ(s.networks().count(Ads::Kind::Banner), 1) << earlierStart;
        EXPECT_EQ(s.networks().count(Ads::Kind::Video), earlierStart ? 1 : 0);
        EXPECT_EQ(s.g.logged("Show video"), earlierStart);
        EXPECT_EQ(eng::Prefs::GetInt("AFT", 0), 1);
        EXPECT_TRUE(AdsM::BannerShown());
    }
}

TEST(SceneStart, NoBannerIsMadeWhileAFullScreenIsOpenUntilItCloses) {
    StartScene s("start-ads-screen");
    eng::Object* screen = s.hidden(s.canvas, "FullScreen");
    screen->AddComponent<ScreenHelper>();
    screen->SetActive(true);
    s.g.runFor(3.5);
    EXPECT_EQ(s.networks().count(Ads::Kind::Banner), 0);
    EXPECT_FALSE(AdsM::BannerShown());
    screen->SetActive(false);
    EXPECT_EQ(s.networks().count(Ads::Kind::Banner), 1);
    EXPECT_TRUE(s.networks().isBannerVisible());
    EXPECT_TRUE(AdsM::BannerShown());
}

TEST(SceneStart, MarkedObjectsHideWhileTheBannerIsUp) {
    StartScene s("start-ads-hide");
    eng::Object* before = s.w.createObject("Before", s.canvas);
    before->AddComponent<HideDuringBanner>();
    s.g.runFor(3.5);
    EXPECT_FALSE(before->activeSelf());
    eng::Object* later = s.w.createObject("Later", s.canvas);
    later->AddComponent<HideDuringBanner>();
    EXPECT_FALSE(later->activeSelf());
    s.ads->HideBanner();
    EXPECT_TRUE(before->activeSelf());
    EXPECT_TRUE(later->activeSelf());
    EXPECT_FALSE(s.networks().isBannerVisible());
}

}  // namespace
}  // namespace market_test
