/*
 * Checks the answers of the leaderboard calls: top rows from a position, rows around the caller,
 * friends' boards, profiles and the order of ties. The first suite signs in a thousand players
 * through the service, writes one value for each, and keeps the same players sorted in memory as
 * the expected ranking. Its tests then ask through the service and compare positions, values and
 * player ids with that list. The second suite starts from the plain fixture with six players, so
 * that equal values can be studied alone.
 */
#include <algorithm>

#include "service_fixture.hpp"

namespace backend::testing {
namespace {

// 1,000 players with distinct "Profit" values (a permutation of 0, 10, ..., 9990).
class Leaderboards : public ServiceTest {
protected:
    // Runs before each test of the suite, on each store, so a test may change statistics or
    // friendships without disturbing the next.
    void SetUp() override {
        for (int i = 0; i < 1000; ++i) {
            const Session s = device("dev-" + std::to_string(i));
            // 379 shares no factor with 1000, so i * 379 modulo 1000 takes each value from 0 to
            // 999 once: i = 1 gives 3790, i = 3 gives 1137 % 1000 * 10 = 1370. Without ties the
            // expected order has one answer.
            const int value = (i * 379) % 1000 * 10;
            ok("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", value}}, s.ticket);
            players.push_back({s, value});
        }
        // Sorted as a copy, so that players keeps the sign-in order and ranked[r] is whoever must
        // stand at position r.
        ranked = players;
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
    }

    // Asks for a Profit board with all four profile parts shown. Entries in extra are merged last,
    // so they win over the defaults; null adds nothing.
    Json board(const std::string& op, const Json& extra, const Session& who) {
        Json args = {{"statisticName", "Profit"},
                     {"profileConstraints",
                      {{"showDisplayName", true}, {"showAvatarUrl", true}, {"showLocations", true}, {"showStatistics", true}}}};
        if (!extra.is_null()) args.update(extra);
        return ok(op, args, who.ticket)["Leaderboard"];
    }

    struct Player {
        Session session;
        int value;
    };
    std::vector<Player> players;
    std::vector<Player> ranked;  // highest first
};
INSTANTIATE_TEST_SUITE_P(Stores, Leaderboards, kStores, storeName);

// Positions count from 0. From 950 with 100 rows asked, the board ends after 50, at position 999.
// The refusals mark the limits: 100 rows are accepted, 101 and 0 are not, nor is a negative start.
TEST_P(Leaderboards, TopRowsFromAPosition) {
    const Json top = board("GetLeaderboard", {{"startPosition", 0}, {"maxResultsCount", 100}}, players[0].session);
    ASSERT_EQ(top.size(), 100u);
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i]["Position"], i);
        EXPECT_EQ(top[i]["StatValue"], ranked[i].value);
        EXPECT_EQ(top[i]["PlayFabId"], ranked[i].session.playerId);
    }
    EXPECT_EQ(top[0]["StatValue"], 9990);

    const Json tail = board("GetLeaderboard", {{"startPosition", 950}, {"maxResultsCount", 100}}, players[0].session);
    ASSERT_EQ(tail.size(), 50u);
    EXPECT_EQ(tail[0]["Position"], 950);
    EXPECT_EQ(tail[49]["PlayFabId"], ranked[999].session.playerId);

    for (const Json& bad : {Json{{"maxResultsCount", 101}}, Json{{"maxResultsCount", 0}}, Json{{"startPosition", -1}}}) {
        Json args = {{"statisticName", "Profit"}};
        args.update(bad);
        EXPECT_EQ(fails("GetLeaderboard", args, players[0].session.ticket), kInvalidParams) << bad;
    }
}

// The window is centred on the player where it can be: rank 500 with 5 rows starts at 498. At
// either end it shifts instead of shrinking, so rank 0 gets 0 to 4 and rank 999 gets 995 to 999.
TEST_P(Leaderboards, AroundThePlayer) {
    struct Case {
        std::size_t rank;
        int rows;
        int firstPosition;
    };
    for (const Case c : {Case{500, 1, 500}, Case{500, 5, 498}, Case{0, 5, 0}, Case{999, 5, 995}}) {
        const Json rows = board("GetLeaderboardAroundPlayer", {{"maxResultsCount", c.rows}}, ranked[c.rank].session);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.rows)) << c.rank;
        EXPECT_EQ(rows[0]["Position"], c.firstPosition) << c.rank;
        const auto mine = std::find_if(rows.begin(), rows.end(),
                                       [&](const Json& r) { return r["PlayFabId"] == ranked[c.rank].session.playerId; });
        ASSERT_NE(mine, rows.end());
        EXPECT_EQ((*mine)["Position"], c.rank);
    }

    // Someone without a value stands after everyone, with 0.
    const Session newcomer = device("dev-new");
    // The player at position 999 also has 0, but a written one. The newcomer has no value at all
    // and so comes after, at 1000.
    const Json rows = board("GetLeaderboardAroundPlayer", {{"maxResultsCount", 1}}, newcomer);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["Position"], 1000);
    EXPECT_EQ(rows[0]["StatValue"], 0);
    EXPECT_EQ(rows[0]["PlayFabId"], newcomer.playerId);
}

TEST_P(Leaderboards, FriendsBoardsAndProfiles) {
    const Session& me = ranked[10].session;
    // Creates a social identity and ties it to the player. Friendships are made between these
    // identities, not between player ids, so the id is handed back.
    auto link = [&](const Session& s, const char* first) {
        const std::string id = service->createSocialIdentity(first, "Smith", "", "");
        EXPECT_EQ(store->linkSocial(s.playerId, id, false), Conflict::None);
        return id;
    };
    const std::string meId = link(me, "Me");
    const Session noValue = device("dev-friend-without-value");
    // One call per friend serves both sides: at the end ranked[3] sees two rows, itself and this
    // player, without having added anyone.
    for (const std::size_t rank : {3u, 500u, 999u}) service->addSocialFriends(meId, link(ranked[rank].session, "Friend"));
    // A friend without a Profit value gets no row, which is why five people in the circle give
    // four rows below.
    service->addSocialFriends(meId, link(noValue, "Quiet"));
    link(ranked[0].session, "Stranger");  // has an identity, is no friend

    ok("UpdateDisplayName", {{"displayName", "Jonathan Smith"}}, me.ticket);
    ok("UpdatePlayfabAvatarURL", {{"url", "file:///a.png"}}, me.ticket);
    ok("UpdatePlayerStatistics", {{"statisticName", "SoldHouses"}, {"statisticValue", 7}}, me.ticket);
    store->setCountryCode(me.playerId, "NL");

    const Json rows = board("GetFriendsLeaderboard", {{"startPosition", 0}, {"maxResultsCount", 100}}, me);
    ASSERT_EQ(rows.size(), 4u);
    // Ranks on the full board. On the friends' board the same players take positions 0 to 3; the
    // stranger at rank 0 would push them all down if let in.
    const std::size_t expected[] = {3, 10, 500, 999};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]["Position"], i);
        EXPECT_EQ(rows[i]["PlayFabId"], ranked[expected[i]].session.playerId);
    }
    const Json& mine = rows[1];
    EXPECT_EQ(mine["DisplayName"], "Jonathan Smith");
    EXPECT_EQ(mine["Profile"]["DisplayName"], "Jonathan Smith");
    EXPECT_EQ(mine["Profile"]["AvatarUrl"], "file:///a.png");
    EXPECT_EQ(mine["Profile"]["Locations"], Json::parse(R"([{"CountryCode":"NL"}])"));
    // Statistics come in name order, and include those the board is not about. Rank 10 holds 9990
    // - 10 * 10 = 9890.
    EXPECT_EQ(mine["Profile"]["Statistics"],
              Json::parse(R"([{"Name":"Profit","Value":)" + std::to_string(ranked[10].value) +
                          R"(},{"Name":"SoldHouses","Value":7}])"));
    // A player with no country code gets an empty list, not null or a missing field.
    EXPECT_EQ(rows[0]["Profile"]["Locations"], Json::array());

    // The position is the one within the circle, 1, not the player's 10 on the full board.
    const Json around = board("GetFriendLeaderboardAroundPlayer", {{"maxResultsCount", 1}}, me);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0]["Position"], 1);
    EXPECT_EQ(around[0]["PlayFabId"], me.playerId);

    // Without social friends the board is the player alone.
    EXPECT_EQ(board("GetFriendsLeaderboard", {{"includeFacebookFriends", false}}, me).size(), 1u);
    // A friend sees the same circle from the other side only through their own friendships.
    EXPECT_EQ(board("GetFriendsLeaderboard", Json::object(), ranked[3].session).size(), 2u);
}

TEST_P(Leaderboards, ProfileHoldsOnlyWhatWasAsked) {
    // Sent without board(), which would add the profile constraints. No start position is given
    // either, and the answer begins at the top.
    const Json rows = ok("GetLeaderboard", {{"statisticName", "Profit"}, {"maxResultsCount", 1}}, players[0].session.ticket)
                          ["Leaderboard"];
    ASSERT_EQ(rows.size(), 1u);
    // Compares the whole object, so a part nobody asked for fails the test. The extra parentheses
    // keep the macro from splitting the braces at their commas.
    EXPECT_EQ(rows[0]["Profile"], (Json{{"PlayerId", ranked[0].session.playerId}, {"DisplayName", ""}}));
}

}  // namespace
}  // namespace backend::testing

namespace backend::testing {
namespace {

using LeaderboardTies = ServiceTest;
// The alias gives these tests a suite name of their own on the plain fixture, without the thousand
// players.
INSTANTIATE_TEST_SUITE_P(Stores, LeaderboardTies, kStores, storeName);

// Equal values rank by player id, the same on the top board and around each player.
TEST_P(LeaderboardTies, EqualValuesHaveOneConsistentOrder) {
    std::vector<Session> s;
    for (int i = 0; i < 6; ++i) {
        s.push_back(device("tie-" + std::to_string(i)));
        // Five players tie at 7 and the last one signed in has 9, so row 0 is known and rows 1 to
        // 5 are ordered by id alone.
        ok("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", i == 5 ? 9 : 7}}, s.back().ticket);
    }
    const Json top = ok("GetLeaderboard", {{"statisticName", "Profit"}}, s[0].ticket)["Leaderboard"];
    ASSERT_EQ(top.size(), 6u);
    EXPECT_EQ(top[0]["PlayFabId"], s[5].playerId);
    // Starts at 2 because the first pair to compare is rows 1 and 2; row 0 leads by value and its
    // id may be anything.
    for (std::size_t i = 2; i < top.size(); ++i)
        EXPECT_LT(top[i - 1]["PlayFabId"].get<std::string>(), top[i]["PlayFabId"].get<std::string>());
    for (const auto& row : top) {
        const auto who = std::find_if(s.begin(), s.end(), [&](const Session& x) { return x.playerId == row["PlayFabId"]; });
        const Json around =
            ok("GetLeaderboardAroundPlayer", {{"statisticName", "Profit"}, {"maxResultsCount", 3}}, who->ticket)["Leaderboard"];
        ASSERT_EQ(around.size(), 3u);
        // Looks each row up in the top board by its own Position, so the two calls must agree
        // wherever the window happens to lie.
        for (const auto& r : around) EXPECT_EQ(r["PlayFabId"], top[r["Position"].get<std::size_t>()]["PlayFabId"]);
    }
}

}  // namespace
}  // namespace backend::testing
