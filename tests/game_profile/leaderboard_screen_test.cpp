/*
 * Checks what the leaderboard manager and its rows show for board data placed in the wallet by
 * hand. Apart from the table of shortened names, the tests build a Screen, which holds a game
 * world with a small scene, and then read back texts, colours, sprites and active flags. Board
 * data goes into the wallet's lists first, because UnloadLeaderboard is the call that carries it
 * to the rows. Later tests follow the same path on to avatar pictures, the badge and push for a
 * better place, and the button that opens the board.
 */
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/leaderboard_row.hpp"
#include "game_world.hpp"
#include "platform/web/picture_store.hpp"

namespace {

using game::LeaderboardEntry;
using game::LeaderboardManager;
using game::PlayerLeaderboardEntry;

// Builds one board entry. Position counts from 0 as the backend does, while the rows show it plus
// 1. The id is derived from the name, so "Player 3" becomes "Player 3-id", which the push test
// relies on to tell who was notified.
PlayerLeaderboardEntry row(const std::string& name, int32_t position, int32_t profit = 1000, int32_t sold = 0,
                           std::vector<std::string> countries = {}) {
    PlayerLeaderboardEntry e;
    e.DisplayName = name;
    e.Position = position;
    e.StatValue = profit;
    e.PlayFabId = name + "-id";
    // A sold count of 0 leaves the statistics empty instead of storing a zero. Otherwise
    // "SoldHouses" is entered twice, first as 1 and then with the real count, so a reader that
    // stops at the first match would show 1.
    if (sold) e.Profile.Statistics = {{"Profit", profit}, {"SoldHouses", 1}, {"SoldHouses", sold}};
    for (auto& c : countries) e.Profile.Locations.push_back({c});
    return e;
}

// Makes n rows at positions 0 to n-1, with the player's name at myPosition. A myPosition of n or
// more leaves the player out: board(3, "Ann Lee", 9) holds just Player 0, Player 1 and Player 2.
std::vector<PlayerLeaderboardEntry> board(size_t n, const std::string& me, size_t myPosition) {
    std::vector<PlayerLeaderboardEntry> rows;
    for (size_t i = 0; i < n; ++i)
        rows.push_back(row(i == myPosition ? me : "Player " + std::to_string(i), static_cast<int32_t>(i)));
    return rows;
}

// The screen with three rows in each list and a pinned row under each.
struct Screen {
    explicit Screen(const std::string& name) : g(name), w(g.world) {
        eng::Object* screen = w.createObject("Leaderboard");
        m = screen->AddComponent<LeaderboardManager>();
        viewport = w.createObject("Viewport", screen);
        // The pinned-row tests measure from this height: it must still be 1000 without a pinned
        // row and drop to 897 with one.
        viewport->rect.size.y = 1000;
        m->scrollViewPort = viewport;
        m->InviteFriends = invite = w.createObject("Invite", screen);
        invite->SetActive(false);
        m->friendsScrollView = friendsList = w.createObject("FriendsList", screen);
        m->redBadge = badge = w.createObject("Badge", screen);
        // The text sits on the badge object itself, so hiding the badge hides its number too.
        m->redBadgeText = badge->AddComponent<eng::Text>();
        for (int i = 0; i < 3; ++i) {
            m->entries.push_back(rowObject(viewport, false, false));
            m->friendsEntries.push_back(rowObject(friendsList, true, false));
        }
        m->widePersonalRank = rowObject(screen, false, true);
        m->widePersonalRankFriends = rowObject(screen, true, true);
        // The global pinned row starts hidden, so a test that finds it active knows that a refresh
        // turned it on.
        m->widePersonalRank->object().SetActive(false);
        w.frame(1.0 / 30);
    }
    // Gives each text and picture a child object of its own, so that hiding one, such as an avatar
    // without a usable picture, leaves the rest of the row visible. The two flags tell the row
    // which board it belongs to and whether it is the pinned one.
    LeaderboardEntry* rowObject(eng::Object* parent, bool friends, bool pinned) {
        eng::Object* o = w.createObject("Row", parent);
        auto* r = o->AddComponent<LeaderboardEntry>();
        r->isFriendsLeaderboard = friends;
        r->isWidePersonalRank = pinned;
        r->nameText = w.createObject("Name", o)->AddComponent<eng::Text>();
        r->positionText = w.createObject("Position", o)->AddComponent<eng::Text>();
        r->soldHousesText = w.createObject("Sold", o)->AddComponent<eng::Text>();
        r->yellowSoldHousesText = w.createObject("YellowSold", o)->AddComponent<eng::Text>();
        r->totalProfitText = w.createObject("Profit", o)->AddComponent<eng::Text>();
        r->whiteBG = w.createObject("White", o);
        r->avatar = w.createObject("Avatar", o)->AddComponent<eng::Image>();
        r->flag = w.createObject("Flag", o)->AddComponent<eng::Image>();
        r->defaultAvatar = eng::Picture("default_avatar");
        r->yellowBG = w.createObject("Yellow", o);
        return r;
    }
    game::PlayerDataWarehouse& wallet() { return *g.wallet; }

    // Must stay declared before w, which refers to the world inside it: members are initialised in
    // declaration order and destroyed in reverse.
    gametest::GameWorld g;
    eng::World& w;
    LeaderboardManager* m;
    eng::Object *viewport, *invite, *friendsList, *badge;
};

// The global board reduces a surname to its initial, while the friends board keeps "Jonathan
// Smith" whole at 14 characters. The 20-character names come out as their first 13 on either
// board. A short single word such as "Alice" counts as no name on the global board, and so does an
// empty name among friends.
TEST(LeaderboardRows, NamesAreShortenedAsEachBoardShowsThem) {
    struct Case {
        const char* name;
        bool friends;
        const char* shown;
    };
    for (const Case& c : {Case{"Jonathan Smith", false, "Jonathan S."}, Case{"Jonathan Smith", true, "Jonathan Smith"},
                          Case{"Bob", false, "Unknown"}, Case{"", true, "Unknown"}, Case{"Alice", false, "Unknown"},
                          Case{"Abcdefghijklmnopqrst", false, "Abcdefghijklm"},
                          Case{"Christopher Columbus", true, "Christopher C"}})
        EXPECT_EQ(LeaderboardEntry::ShownName(c.name, c.friends), c.shown) << c.name << c.friends;
}

TEST(LeaderboardRows, ARowShowsTheBackendValuesAndHighlightsThePlayer) {
    Screen s("board-rows");
    // The sold counts cover the steps of the short number format: 999 stays as it is, 1500 becomes
    // 1.5K and 2500000 becomes 2.5M. The profits are one positive, one negative and one zero.
    s.wallet().globalLeaderboardData = {row("Margaret Hill", 0, 900000, 1500, {"US", "NL"}), row("Ann Lee", 1, -1, 2500000),
                                        row("Bobby Tables", 2, 0, 999)};
    // This entry agrees with the second board row in name, id and position, and that row is the
    // one expected to be highlighted as the player.
    s.wallet().currentPlayerGlobalLeaderboard = {row("Ann Lee", 1, -1)};
    // Passing false asks for no fresh start, yet rows that have not been filled before must still
    // be filled.
    s.m->UnloadLeaderboard(false);

    LeaderboardEntry* top = s.m->entries[0].get();
    EXPECT_EQ(top->position, 1);
    EXPECT_EQ(top->nameText->text, "Margaret H.");
    EXPECT_EQ(top->totalProfitText->text, "900,000");
    EXPECT_EQ(top->totalProfitText->color, eng::Color::rgb255(55, 149, 55));
    EXPECT_EQ(top->soldHousesText->text, "1.5K");  // the last "SoldHouses" of the profile
    EXPECT_EQ(top->countryCode, "NL");             // the last location
    EXPECT_FALSE(top->isMe);
    LeaderboardEntry* me = s.m->entries[1].get();
    EXPECT_TRUE(me->isMe);
    EXPECT_EQ(me->soldHousesText->text, "2.5M");
    // A profit of -1 takes the red colour, where the 900,000 above took the green one.
    EXPECT_EQ(me->totalProfitText->color, eng::Color::rgb255(251, 13, 27));
    EXPECT_TRUE(me->yellowBG->activeSelf());
    // The stored place counts from 1 like the rows do: Position 1 gives 2. The badge test sets its
    // earlier places on the same scale.
    EXPECT_EQ(s.m->localPlayerPosition, 2);
    EXPECT_EQ(s.m->entries[2]->soldHousesText->text, "999");

    // Without a fresh start nothing is shown twice: every board row is on screen already.
    s.m->entries[0]->nameText->text = "kept";
    // The text "kept" is a marker. If this call filled the row again, "Margaret H." would
    // overwrite it.
    s.m->UnloadLeaderboard(false);
    EXPECT_EQ(s.m->entries[0]->nameText->text, "kept");
}

TEST(LeaderboardRows, APlayerOutsideTheTopHundredGetsThePinnedRow) {
    // The list holds the top of a board of 150; the player's own row says where they stand.
    for (const int32_t mine : {2, 99, 100, 120}) {
        Screen s("board-pinned");
        // For position 2 the player stands in the list itself. For the others, index 9 lies beyond
        // the three rows, so the name appears nowhere in the list.
        s.wallet().globalLeaderboardData = board(3, "Ann Lee", mine == 2 ? 2 : 9);
        s.wallet().currentPlayerGlobalLeaderboard = {row("Ann Lee", mine)};
        s.m->UnloadLeaderboard(true);
        const bool pinned = mine >= 100;
        EXPECT_EQ(s.m->widePersonalRank->object().activeSelf(), pinned) << mine;
        // The viewport gives up 103 units of height to make room for the pinned row: 1000 - 103 =
        // 897.
        EXPECT_EQ(s.viewport->rect.size.y, pinned ? 897 : 1000);
        EXPECT_EQ(s.m->entries[2]->yellowBG->activeSelf(), mine == 2);
        if (pinned) {
            EXPECT_EQ(s.m->widePersonalRank->position, mine + 1);
            EXPECT_TRUE(s.m->widePersonalRank->isMe);
        }
    }
}

TEST(LeaderboardRows, ThePinnedRowLeavesTheListsTopEdgeWhereItWas) {
    // Shrinking by 103 takes height from both sides of the pivot, so the position has to move to
    // make up for it. Starting from 0, it must stay at 0 for pivot 0, go to -51.5 for 0.5 and to
    // -103 for 1. With pivot 0.5 the top edge is then -51.5 - 448.5 = -500, as before.
    for (const float pivot : {0.0f, 0.5f, 1.0f}) {
        Screen s("board-pivot");
        s.viewport->rect.pivot.y = pivot;
        // Naming the player "Player 0" just yields an ordinary board. Ann Lee is not in it, so her
        // position of 120 brings up the pinned row and the resize under test.
        s.wallet().globalLeaderboardData = board(3, "Player 0", 0);
        s.wallet().currentPlayerGlobalLeaderboard = {row("Ann Lee", 120)};
        s.m->UnloadLeaderboard(true);
        // y runs down: the top edge is the pivot's place less the share of the height above it.
        const float top = s.viewport->localPosition.y - s.viewport->rect.size.y * pivot;
        EXPECT_FLOAT_EQ(top, -1000 * pivot) << pivot;
        EXPECT_EQ(s.viewport->rect.size.y, 897);
    }
}

TEST(LeaderboardRows, RowsWithoutNameCountryOrAvatarShowDefaults) {
    Screen s("board-defaults");
    PlayerLeaderboardEntry bare;  // what a profile with nothing filled in reads as
    bare.Position = 0;
    // The country code here is present but malformed. Testing for an empty code alone would not
    // catch it, and it has to end at the same unknown flag as the entry without a location.
    PlayerLeaderboardEntry odd = row("Margaret Hill", 1, 10, 0, {"u$"});
    s.wallet().globalLeaderboardData = {bare, odd};
    s.m->UnloadLeaderboard(true);
    LeaderboardEntry* first = s.m->entries[0].get();
    EXPECT_EQ(first->nameText->text, "Unknown");
    EXPECT_EQ(first->soldHousesText->text, "0");
    EXPECT_EQ(first->flag->sprite.name, "Flags/unknown");
    EXPECT_EQ(first->avatar->sprite.name, "default_avatar");
    EXPECT_EQ(s.m->entries[1]->flag->sprite.name, "Flags/unknown");
    EXPECT_EQ(LeaderboardEntry::FlagPath("NL"), "Flags/NL");
}

TEST(LeaderboardRows, AvatarsAreDownloadedAndTooSmallOrMissingOnesHidden) {
    Screen s("board-avatars");
    const auto dir = s.g.dir / "avatars";
    std::filesystem::create_directories(dir);
    // One picture is large enough to be shown and the other is not. The third address used below
    // names a file that is never written, so its load fails. All three use file addresses and need
    // no network.
    gametest::writeFile(dir / "big.png", gametest::pngBytes(64, 64));
    gametest::writeFile(dir / "small.png", gametest::pngBytes(40, 40));
    auto withAvatar = [](PlayerLeaderboardEntry e, const std::string& url) {
        e.Profile.AvatarUrl = url;
        return e;
    };
    const std::string big = "file://" + (dir / "big.png").string();
    s.wallet().globalLeaderboardData = {withAvatar(row("Margaret Hill", 0), big),
                                        withAvatar(row("Bobby Tables", 1), "file://" + (dir / "small.png").string()),
                                        withAvatar(row("Carol Jones", 2), "file://" + (dir / "none.png").string())};
    s.m->UnloadLeaderboard(true);
    // Avatars are checked after a frame has run, not straight after the refresh.
    s.w.frame(1.0 / 30);
    eng::Image* shown = s.m->entries[0]->avatar.get();
    EXPECT_TRUE(shown->object().activeSelf());
    EXPECT_TRUE(shown->preserveAspect);
    // The sprite carries a name, and the picture store must know it. The width of 64 shows that
    // the downloaded picture is behind the name and not some other one.
    const plat::StoredPicture* drawn = plat::PictureStore::of(s.w).find(shown->sprite.name);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->width, 64);
    EXPECT_FALSE(s.m->entries[1]->avatar->object().activeSelf());
    EXPECT_FALSE(s.m->entries[2]->avatar->object().activeSelf());
    EXPECT_TRUE(s.g.logged("Avatar URL:" + big));

    // Refilled without an address, a row whose avatar was hidden shows the default again.
    s.wallet().globalLeaderboardData = {row("Margaret Hill", 0), row("Bobby Tables", 1), row("Carol Jones", 2)};
    s.m->UnloadLeaderboard(true);
    s.w.frame(1.0 / 30);
    EXPECT_TRUE(s.m->entries[1]->avatar->object().activeSelf());
    EXPECT_EQ(s.m->entries[1]->avatar->sprite.name, "default_avatar");
}

TEST(LeaderboardRows, ThePlayersOwnRowShowsTheCachedProfilePicture) {
    Screen s("board-photo");
    // The order matters: the file has to exist before LoadTextureFromFile reads it, and the
    // picture has to be loaded before the refresh fills the rows.
    std::filesystem::create_directories(s.g.dir / "data" / "Save");
    gametest::writeFile(s.g.dir / "data" / "Save" / "FBME", gametest::pngBytes(50, 40));
    ASSERT_TRUE(s.g.gateway->LoadTextureFromFile("FBME"));
    s.wallet().globalLeaderboardData = {row("Margaret Hill", 0), row("Ann Lee", 1)};
    s.wallet().currentPlayerGlobalLeaderboard = {row("Ann Lee", 1)};
    s.m->UnloadLeaderboard(true);
    // The other player has no avatar address and gets the default, so the cached photo goes to the
    // player's own row and not to whoever lacks a picture.
    EXPECT_EQ(s.m->entries[0]->avatar->sprite.name, "default_avatar");
    const eng::Picture photo = s.m->entries[1]->avatar->sprite;
    EXPECT_EQ(photo.name, "FBME");
    // The picture must be one the renderer can find by that name.
    const plat::StoredPicture* drawn = plat::PictureStore::of(s.w).find(photo.name);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->width, 50);
}

TEST(LeaderboardRows, AShortFriendsBoardShowsTheInvitation) {
    // These are the two sides of the limit: three friends bring up the invitation in place of the
    // list, four bring up the list. The scene has three friend rows, so the fourth entry has no
    // row to fill.
    for (const size_t friends : {3u, 4u}) {
        Screen s("board-invite");
        s.wallet().friendLeaderboardData = board(friends, "Ann Lee", 0);
        s.m->UnloadLeaderboard(true);
        EXPECT_EQ(s.invite->activeSelf(), friends < 4) << friends;
        EXPECT_EQ(s.friendsList->activeSelf(), friends >= 4);
        EXPECT_EQ(s.m->friendsEntries[0]->object().activeSelf(), friends >= 4);
    }
}

TEST(LeaderboardRows, MovingUpInARefreshShowsTheBadgeAndTellsTheFriendOvertaken) {
    Screen s("board-badge");
    s.g.signInByDevice();
    s.wallet().friendLeaderboardData = board(6, "Ann Lee", 4);
    s.wallet().currentPlayerFriendLeaderboard = {row("Ann Lee", 4)};
    s.m->UnloadLeaderboard(true);  // the first refresh of a run: nothing to compare with
    EXPECT_EQ(s.m->redBadgeText->text, "");
    // Sets the place held before by hand, counted from 1: Position 4 is place 5. The badge is then
    // hidden so that the next refresh alone can show it.
    s.m->localPlayerPositionFriends = 5;
    s.badge->SetActive(false);

    // The player climbs from place 5 to place 3. The badge still reads "1", so its number is not
    // the count of places gained.
    s.wallet().friendLeaderboardData = board(6, "Ann Lee", 2);
    s.wallet().currentPlayerFriendLeaderboard = {row("Ann Lee", 2)};
    s.m->UnloadLeaderboard(true);
    EXPECT_TRUE(s.badge->activeSelf());
    EXPECT_EQ(s.m->redBadgeText->text, "1");
    const auto pushes = s.g.client.of("ExecuteCloudScript");
    // Two friends were passed but a single push goes out, to the one directly below the player's
    // new place.
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].args["functionName"], "SendPushToPlayerId");
    EXPECT_EQ(pushes[0].args["functionParameters"]["Id"], "Player 3-id");  // now one place below
    EXPECT_TRUE(s.g.logged("Push message: Your Friend Ann Lee has claim your spot!"));
    // The board's made-up friends have no accounts: the backend refuses, and that is only logged.
    EXPECT_TRUE(s.g.runUntil([&] { return s.g.logged("CloudExecuteFailed error: no such player"); }));

    // Showing the screen takes the badge away.
    s.m->object().SetActive(false);
    // Hiding the screen first is needed, because the badge is cleared when the object goes from
    // inactive to active.
    s.m->object().SetActive(true);
    EXPECT_FALSE(s.badge->activeSelf());

    // Up from 101 to 100 on the global board is still outside the places the badge is for.
    s.m->localPlayerPosition = 101;
    s.wallet().currentPlayerGlobalLeaderboard = {row("Ann Lee", 99)};
    s.m->UnloadLeaderboard(true);
    EXPECT_FALSE(s.badge->activeSelf());
    // Set again because a refresh stores the new place here. Position 98 is place 99, which is
    // inside the limit, so this time the badge appears.
    s.m->localPlayerPosition = 101;
    s.wallet().currentPlayerGlobalLeaderboard = {row("Ann Lee", 98)};
    s.m->UnloadLeaderboard(true);
    EXPECT_TRUE(s.badge->activeSelf());
    EXPECT_EQ(s.g.client.of("ExecuteCloudScript").size(), 1u) << "no push for the global board";
}

}  // namespace

namespace {

TEST(LeaderboardRows, TheButtonAsksADeviceOnlyPlayerToKeepTheAccountFirst) {
    Screen s("board-button");
    // The board starts hidden, so that its active flag tells whether ShowLeaderboard opened it or
    // held it back for the prompt.
    s.m->object().SetActive(false);
    auto* upgrade = s.w.createObject("AccountUpgrade")->AddComponent<game::AccountUpgradeScreen>();
    upgrade->leaderBoardAccPrompt = s.w.createObject("Prompt");
    upgrade->leaderBoardAccPrompt->SetActive(false);
    s.w.frame(1.0 / 30);
    s.g.gateway->isDeviceAuth = true;

    s.m->ShowLeaderboard();
    EXPECT_TRUE(upgrade->leaderBoardAccPrompt->activeSelf());
    EXPECT_FALSE(s.m->object().activeSelf());
    // The board was held back, not dropped: closing the prompt opens it even though the player
    // still has a device-only account.
    upgrade->ActivatePausedObjectOnComplete();  // the prompt closed without signing up
    EXPECT_TRUE(s.m->object().activeSelf());

    s.m->object().SetActive(false);
    upgrade->leaderBoardAccPrompt->SetActive(false);
    // isDeviceAuth stays true here. Being signed in with email as well is enough to skip the
    // prompt and open the board directly.
    s.g.gateway->isLoggedInWithEmail = true;
    s.m->ShowLeaderboard();
    EXPECT_FALSE(upgrade->leaderBoardAccPrompt->activeSelf());
    EXPECT_TRUE(s.m->object().activeSelf());
}

}  // namespace
