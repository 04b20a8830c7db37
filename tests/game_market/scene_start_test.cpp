/*
 * Tests what happens when the market scene begins: the leaderboard is filled, adverts are
 * requested, and the layout makes room for the banner. StartScene adds a two-row leaderboard and
 * the ad service to the market scene. A test prepares wallet lists, preferences or objects first,
 * then calls begin(), which waits for the scene's start, and reads the result from the rows, the
 * counts kept by the ad networks, or object positions. Whatever should influence the start has to
 * be in place before begin().
 */
#include <gtest/gtest.h>

#include "engine/prefs.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/leaderboard_row.hpp"
#include "game/services/ads_m.hpp"
#include "game/ui/bottom_panel.hpp"
#include "game/ui/screen_helper.hpp"
#include "game_market_buy/market_scene.hpp"
#include "platform/ads/ad_networks.hpp"

namespace market_test {
namespace {

using Ads = plat::AdNetworks;

// Builds a leaderboard entry whose id is derived from the name, so two calls with the same name
// describe the same player.
PlayerLeaderboardEntry row(const std::string& name, int32_t position, int32_t profit) {
    PlayerLeaderboardEntry e;
    e.DisplayName = name;
    e.Position = position;
    e.StatValue = profit;
    e.PlayFabId = name + "-id";
    return e;
}

// The market with a two-row leaderboard screen and the ad service in place.
struct StartScene : MarketScene {
    explicit StartScene(const std::string& name) : MarketScene(name) {
        eng::Object* screen = hidden(canvas, "Leaderboard");
        board = w.createObject("Boards", screen)->AddComponent<LeaderboardManager>();
        for (int i = 0; i < 2; ++i) {
            // Rows start hidden, so an active row proves that the board has filled it.
            eng::Object* r = hidden(screen, "Row");
            auto* entry = r->AddComponent<LeaderboardEntry>();
            entry->totalProfitText = label(r, "Profit");
            // The order of the entries is the order of the rows, which shown(i) relies on.
            board->entries.push_back(entry);
        }
        gc->LeaderboardScreen = screen;
        ads = w.createObject("Ads")->AddComponent<AdsM>();
        w.frame(1.0 / 30);
    }
    // The scene begins 3 s after the player data arrives, and the backend's reply takes real
    // time: on a busy machine that is later in game time than on an idle one.
    void begin() {
        // Waits for the log line instead of a fixed time. ASSERT_TRUE needs a function that
        // returns void, which is why begin() hands nothing back.
        ASSERT_TRUE(g.runUntil([&] { return g.logged("beginGameScene"); }));
        g.runFor(0.1);
    }
    Ads& networks() { return Ads::of(w); }
    LeaderboardEntry& shown(int i) { return *board->entries[static_cast<size_t>(i)]; }

    LeaderboardManager* board;
    AdsM* ads;
};

TEST(SceneStart, TheLeaderboardIsFilledFromTheWalletsListsWhenTheSceneBegins) {
    StartScene s("start-board");
    // Ann Lee is in both lists. That overlap is what marks the second row as the player's own and
    // leaves the first unmarked.
    s.g.wallet->globalLeaderboardData = {row("Margaret", 0, 900000), row("Ann Lee", 1, 5000)};
    s.g.wallet->currentPlayerGlobalLeaderboard = {row("Ann Lee", 1, 5000)};
    s.g.runFor(2.5);
    // After 2.5 s the lists are already set but the scene has not begun, so the rows must still be
    // hidden.
    EXPECT_FALSE(s.shown(0).object().activeSelf());
    s.begin();
    EXPECT_TRUE(s.shown(0).object().activeSelf());
    EXPECT_EQ(s.shown(0).totalProfitText->text, "900,000");
    EXPECT_FALSE(s.shown(0).isMe);
    EXPECT_TRUE(s.shown(1).isMe);
}

TEST(SceneStart, ARefreshFetchEndsWithTheLeaderboardRebuilt) {
    StartScene s("start-refresh");
    s.begin();
    // Gives the backend a score for this player, so the refresh has exactly one entry to bring
    // back.
    s.g.ask("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 5000}});
    // Puts known wrong contents in the first row, so the 5,000 below can only come from the
    // rebuild.
    s.shown(0).FillValues("Stale one", 0, 0, "", 1, false, "");
    s.board->index = 1;

    s.board->RefreshLeaderboard();
    // The rebuild is checked as soon as this reply is logged, with no further wait. The wallet's
    // refresh flag must be down again by then.
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.logged("GetFriendLeaderboardAroundPlayerSuccess"); }));
    EXPECT_EQ(s.shown(0).totalProfitText->text, "5,000");
    EXPECT_TRUE(s.shown(0).isMe);
    EXPECT_FALSE(s.shown(1).object().activeSelf());  // one player on the board: the second row hides
    EXPECT_FALSE(s.g.wallet->isLeaderboardRefresh);
}

TEST(SceneStart, TheFirstGameStartAsksForABannerOnlyAndLaterOnesForAFullScreenAdvertToo) {
    for (const bool earlierStart : {false, true}) {
        StartScene s(earlierStart ? "start-ads-again" : "start-ads-first");
        // Set before begin(), since the preference is read as the scene starts: 1 stands for an
        // earlier start and adds the full-screen advert. Both runs leave it at 1, so the next
        // start counts as a later one.
        if (earlierStart) eng::Prefs::SetInt("AFT", 1);
        s.begin();
        EXPECT_EQ(s.networks().count(Ads::Kind::Banner), 1) << earlierStart;
        EXPECT_EQ(s.networks().count(Ads::Kind::Video), earlierStart ? 1 : 0);
        EXPECT_EQ(s.g.logged("Show video"), earlierStart);
        EXPECT_EQ(eng::Prefs::GetInt("AFT", 0), 1);
        EXPECT_TRUE(AdsM::BannerShown());
    }
}

TEST(SceneStart, AnInterstitialThatCannotLoadIsOnlyLoggedInALaterFrame) {
    StartScene s("start-ads-banner-network");
    s.begin();
    // Changed only after the start, so the start itself ran with the network chosen before.
    s.ads->selectedAdNetwork = AdNetwork::banner;
    // This backend's content store holds no cards.
    const std::string failed =
        "HandleFailedToReceiveAd event received with message: the content store did not give flipstead-house-ads.json";
    s.ads->RequestInterstitial();
    // The request is counted at once, but its failure must not be reported inside the call. It
    // turns up only after more frames have run.
    EXPECT_FALSE(s.g.mentioned(failed));
    EXPECT_EQ(s.networks().count(Ads::Kind::Interstitial), 1);
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.mentioned(failed); }));
    EXPECT_FALSE(s.g.mentioned("HandleAdOpened"));
    EXPECT_TRUE(AdsM::BannerShown());  // the banner's own failure changed nothing
}

TEST(SceneStart, NoBannerIsMadeWhileAFullScreenIsOpenUntilItCloses) {
    StartScene s("start-ads-screen");
    eng::Object* screen = s.hidden(s.canvas, "FullScreen");
    screen->AddComponent<ScreenHelper>();
    // Opened after ScreenHelper has been added, so the component is there when the screen becomes
    // active.
    screen->SetActive(true);
    s.begin();
    EXPECT_EQ(s.networks().count(Ads::Kind::Banner), 0);
    EXPECT_FALSE(AdsM::BannerShown());
    // Closing the screen is enough to make the banner: no frame runs between this call and the
    // checks.
    screen->SetActive(false);
    EXPECT_EQ(s.networks().count(Ads::Kind::Banner), 1);
    EXPECT_TRUE(s.networks().isBannerVisible());
    EXPECT_TRUE(AdsM::BannerShown());
}

TEST(SceneStart, MarkedObjectsHideAndTheBottomPanelMovesUpWhileTheBannerIsUp) {
    StartScene s("start-ads-hide");
    eng::Object* before = s.w.createObject("Before", s.canvas);
    before->AddComponent<HideDuringBanner>();
    eng::Object* bottom = s.w.createObject("BottomPanel", s.canvas);
    eng::Object* resting = s.w.createObject("Resting", s.canvas);
    bottom->localPosition.y = 12;
    resting->localPosition.y = -300;
    auto* panel = bottom->AddComponent<BottomPanel>();
    panel->bannerHeight = 170;
    // The null entry checks that a gap in the list is passed over and does not stop the others
    // from moving.
    panel->movesWithPanel = {resting, nullptr};
    s.begin();
    EXPECT_FALSE(before->activeSelf());
    // The shift is the banner height taken from each object's own y: 12 becomes -158 and -300
    // becomes -470.
    EXPECT_FLOAT_EQ(bottom->localPosition.y, 12 - 170);
    EXPECT_FLOAT_EQ(resting->localPosition.y, -300 - 170);
    s.ads->ShowBanner();  // shown again: it moves no further
    EXPECT_FLOAT_EQ(bottom->localPosition.y, 12 - 170);
    // An object marked while the banner is already up has to hide as soon as it gets the
    // component, without waiting for the next ShowBanner.
    eng::Object* later = s.w.createObject("Later", s.canvas);
    later->AddComponent<HideDuringBanner>();
    EXPECT_FALSE(later->activeSelf());
    // Hiding undoes everything: both marked objects return, including the one added late, and the
    // positions are back at exactly 12 and -300.
    s.ads->HideBanner();
    EXPECT_TRUE(before->activeSelf());
    EXPECT_TRUE(later->activeSelf());
    EXPECT_FALSE(s.networks().isBannerVisible());
    EXPECT_FLOAT_EQ(bottom->localPosition.y, 12);
    EXPECT_FLOAT_EQ(resting->localPosition.y, -300);
}

}  // namespace
}  // namespace market_test
