/*
 * Drives the gateway's methods against the embedded backend and checks both directions: the
 * requests they build, read from the recording client, and what the replies do to callbacks,
 * account data, the cached picture and notices. Methods return before any answer arrives, so the
 * tests run frames until a callback or a list shows the result. Most start with a device sign-in,
 * and whether the player is signed in also decides which request a registration sends.
 */
#include <gtest/gtest.h>

#include "game_world.hpp"

namespace gametest {
namespace {

using game::PlayfabManager;

TEST(Gateway, EachOperationSendsOneRequestBuiltFromItsArguments) {
    GameWorld g("gateway-requests");
    g.signInByDevice();
    // Drops the sign-in requests, so the positions in the table below count from the first call of
    // this test.
    g.client.sent.clear();
    auto* p = g.gateway;
    // An argument without a value is left out of the request: this one has removeKeys but no data,
    // the next has data but no removeKeys. GetUserData differs, since its missing key list is sent
    // as an explicit null.
    p->UpdateUserData(std::nullopt, nullptr, nullptr, PlayfabManager::KeyList{"gone"});
    p->UpdateUserData(PlayfabManager::DataMap{{"level", "3"}}, nullptr, nullptr);
    p->GetUserData(std::nullopt, nullptr, nullptr);
    p->ExecuteCloudScript("SendPushToPlayerId", nullptr, nullptr, nullptr);
    p->ExecuteCloudScript("SendPushToPlayerId", plat::Json{{"Id", "x"}}, nullptr, nullptr);
    p->SubtractUserCurrency(5, "GM", nullptr, nullptr);
    p->GetFriendLeaderboardAroundPlayer("Profit", nullptr, nullptr);
    p->GetLeaderboard("Profit", nullptr, nullptr);
    p->SignUpWithEmail("Jonathan", "j@example.com", "secret1", nullptr, nullptr);
    // The permission depends on the key: the two e-mail entries are sent as Private, while "level"
    // above goes out as Public.
    p->UpdateUserData(PlayfabManager::DataMap{{"Email", "j@example.com"}}, nullptr, nullptr);
    p->UpdateUserData(PlayfabManager::DataMap{{"Facebook Email", "j@social.example"}}, nullptr, nullptr);
    g.settle();

    struct Case {
        // Index into the recorded requests, which follow the order of the calls above.
        size_t at;
        const char* operation;
        plat::Json args;
    };
    const plat::Json profile{{"showDisplayName", true}, {"showAvatarUrl", true}, {"showLocations", true},
                             {"showStatistics", true}};
    const std::vector<Case> cases{
        {0, "UpdateUserData", {{"removeKeys", {"gone"}}, {"permission", "Public"}}},
        {1, "UpdateUserData", {{"data", {{"level", "3"}}}, {"permission", "Public"}}},
        {2, "GetUserData", {{"getKeys", nullptr}}},
        {3, "ExecuteCloudScript", {{"functionName", "SendPushToPlayerId"}}},
        {4, "ExecuteCloudScript", {{"functionName", "SendPushToPlayerId"}, {"functionParameters", {{"Id", "x"}}}}},
        {5, "SubtractUserCurrency", {{"amount", 5}, {"currency", "GM"}}},
        {6, "GetFriendLeaderboardAroundPlayer",
         {{"statisticName", "Profit"}, {"maxResultsCount", 1}, {"includeFacebookFriends", true},
          {"includeSteamFriends", false}, {"profileConstraints", profile}}},
        {7, "GetLeaderboard",
         {{"statisticName", "Profit"}, {"startPosition", 0}, {"maxResultsCount", 100}, {"profileConstraints", profile}}},
        // Signed in already: the e-mail sign-in joins this account instead of making a new one.
        {8, "AddUsernamePassword", {{"email", "j@example.com"}, {"password", "secret1"}, {"username", "Jonathan"}}},
        {9, "UpdateUserData", {{"data", {{"Email", "j@example.com"}}}, {"permission", "Private"}}},
        {10, "UpdateUserData", {{"data", {{"Facebook Email", "j@social.example"}}}, {"permission", "Private"}}},
    };
    // At least, not exactly: replies may lead to further requests. Those come after the ones
    // checked here, as nothing is answered while the calls are being made.
    ASSERT_GE(g.client.sent.size(), cases.size());
    for (const auto& c : cases) {
        EXPECT_EQ(g.client.sent[c.at].operation, c.operation) << c.at;
        EXPECT_EQ(g.client.sent[c.at].args, c.args) << c.at;
    }
}

TEST(Gateway, RegistrationWithoutASignInMakesANewAccount) {
    GameWorld g("gateway-register");
    bool done = false;
    // No error callback is given, so a refused registration shows up as runUntil giving up after
    // 10 seconds.
    g.gateway->SignUpWithEmail("Jonathan", "j@example.com", "secret1", [&](const plat::Json&) { done = true; },
                               nullptr);
    ASSERT_TRUE(g.runUntil([&] { return done; }));
    ASSERT_EQ(g.client.sent.size(), 1u);
    // The same method sends AddUsernamePassword when a player is signed in, as the test above
    // shows. Without a sign-in it must send this one request, and the player is signed in
    // afterwards.
    EXPECT_EQ(g.client.sent[0].operation, "SignUpWithEmail");
    EXPECT_EQ(g.client.sent[0].args,
              (plat::Json{{"email", "j@example.com"}, {"password", "secret1"}, {"username", "Jonathan"},
                          {"requireBothUsernameAndEmail", false}}));
    EXPECT_TRUE(g.backend.isSignedIn());
}

TEST(Gateway, RepliesReachTheCallersCallbacksUnchangedAndExactlyOne) {
    GameWorld g("gateway-replies");
    g.signInByDevice();
    // Sent straight to the backend and waited for, so both keys exist before the gateway is asked
    // to remove one.
    g.ask("UpdateUserData", {{"data", {{"a", "1"}, {"b", "2"}}}});

    int successes = 0, errors = 0;
    plat::Json balanceReply;
    g.gateway->UpdateUserData(std::nullopt, [&](const plat::Json&) { ++successes; }, [&](const plat::BackendError&) { ++errors; },
                              PlayfabManager::KeyList{"a"});
    g.gateway->AddUserCurrency(7, "GM", [&](const plat::Json& r) { balanceReply = r; ++successes; },
                               [&](const plat::BackendError&) { ++errors; });
    // Makes the backend answer this operation with error 1123, so one of the three counted calls
    // fails.
    g.backend.faults().add("GetServerTime", 1123, "down");
    plat::BackendError seen;
    g.gateway->GetServerTime([&](const plat::Json&) { ++successes; }, [&](const plat::BackendError& e) { seen = e; ++errors; });
    // Null callbacks are skipped, not called.
    g.gateway->AddUserCurrency(1, "CH", nullptr, nullptr);
    EXPECT_EQ(successes + errors, 0);  // nothing answers inside the call
    ASSERT_TRUE(g.runUntil([&] { return successes + errors == 3; }));
    // Waiting on after the third callback gives a repeated one time to arrive, and it would push
    // the counts past 2 and 1.
    g.settle();
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(seen.code, 1123);
    // The reply carries the balance after the addition, so 7 more than the starting amount. The
    // later call adds to another currency and does not count here.
    EXPECT_EQ(balanceReply["Balance"], testSettings().startingBalances.at("GM") + 7);
    const auto data = g.data();
    // Removing "a" must leave "b" as it was.
    EXPECT_FALSE(data.count("a"));
    EXPECT_EQ(data.at("b"), "2");
}

TEST(Gateway, ProfilePictureCacheIsReplacedByEachSave) {
    GameWorld g("gateway-picture");
    game::PngPicture first, second;
    // The two pictures differ in size and in tag, so both the width and the bytes tell which one
    // is in the cache.
    ASSERT_TRUE(game::ReadPngHeader(pngBytes(64, 64, 1), first));
    ASSERT_TRUE(game::ReadPngHeader(pngBytes(128, 96, 2), second));
    EXPECT_FALSE(g.gateway->LoadTextureFromFile("FBME"));  // nothing cached yet
    EXPECT_FALSE(g.gateway->_profilePic);
    ASSERT_TRUE(g.gateway->SaveTextureToFile(first, "FBME"));
    ASSERT_TRUE(g.gateway->SaveTextureToFile(second, "FBME"));
    // The whole file is compared, so a second save that appended or left old bytes behind would
    // fail.
    EXPECT_EQ(readFile(g.dir / "data" / "Save" / "FBME"), second.bytes);
    ASSERT_TRUE(g.gateway->LoadTextureFromFile("FBME"));
    EXPECT_EQ(g.gateway->_profilePic.name, "FBME");
    EXPECT_EQ(g.gateway->profilePicture.width, 128);

    // A file that is no PNG leaves the picture as it was.
    writeFile(g.dir / "data" / "Save" / "FBME", {1, 2, 3});
    EXPECT_FALSE(g.gateway->LoadTextureFromFile("FBME"));
    EXPECT_EQ(g.gateway->profilePicture.width, 128);
}

TEST(Gateway, PushMessagesForThePlayerBecomeNotices) {
    GameWorld g("gateway-push");
    g.signInByDevice();
    std::vector<std::string> shown;
    g.gateway->AddNoticeListener([&](const plat::PushNotice& n) { shown.push_back(n.message); });
    backend::PushMessage m;
    // The player's id is known only after the sign-in, and the message is addressed to it.
    m.targetId = g.backend.playerId();
    m.senderId = "someone";
    m.subject = "Leaderboard";
    m.message = "Your Friend Bob has claim your spot!";
    // Put directly into the backend's store, as if another player had caused it. It has to reach
    // the listener through the push service while frames run.
    g.backend.service().store().addPush(m);
    ASSERT_TRUE(g.runUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<std::string>{"Your Friend Bob has claim your spot!"});
    // The gateway also keeps the notice in its own list, and the log line joins subject and
    // message with a colon.
    ASSERT_EQ(g.gateway->notices.size(), 1u);
    EXPECT_TRUE(g.logged("Push notice: Leaderboard: Your Friend Bob has claim your spot!"));
}

}  // namespace
}  // namespace gametest
