/*
 * Runs the title-wide operations of the service on each store in kStores: the clock, push
 * messages, content files and the catalog. A test signs in a device, calls operations by name
 * through ok or fails, and checks the JSON reply or the error code. Social links, the content
 * folder and catalogs are not set through those operations but straight on the service and the
 * store. The UtcTime test stands apart: it needs no service and checks the time formatter that the
 * clock test uses.
 */
#include <filesystem>
#include <fstream>

#include "backend/utc_time.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

class TitleServices : public ServiceTest {
protected:
    // Signed in while the fixture is built, after its ServiceTest base and before the test body
    // runs.
    Session me = device("dev-me");
};
INSTANTIATE_TEST_SUITE_P(Stores, TitleServices, kStores, storeName);

TEST_P(TitleServices, ServerTimeIsUtc) {
    EXPECT_EQ(ok("GetServerTime", {}, me.ticket)["Time"], formatUtcMs(nowMs));
    // The literal ties the clock to a known instant, 1,700,000,000 seconds after the epoch, so an
    // error in formatUtcMs cannot hide on both sides of the comparison.
    EXPECT_EQ(ok("GetServerTime", {}, me.ticket)["Time"], "2023-11-14T22:13:20.000Z");
}

// Stamps across days, leap days, the epoch and before it, each read back to the same time.
TEST(UtcTime, StampsFormatAndReadBack) {
    // The time -1 needs rounding down, not toward zero: it is second -1 with 999 ms, not second 0
    // with -1 ms.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1'700'000'000'123, "2023-11-14T22:13:20.123Z"},
        {951'782'400'000, "2000-02-29T00:00:00.000Z"},
        {1'767'225'599'999, "2025-12-31T23:59:59.999Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(formatUtcMs(ms), text) << ms;
        EXPECT_EQ(parseUtcMs(text), ms) << text;
    }
}

TEST_P(TitleServices, PushGoesOnlyToFriendsAndIsTakenOnce) {
    const Session friendOf = device("dev-friend");
    const Session stranger = device("dev-stranger");
    const std::string a = service->createSocialIdentity("A", "A", "", "");
    const std::string b = service->createSocialIdentity("B", "B", "", "");
    const std::string c = service->createSocialIdentity("C", "C", "", "");
    store->linkSocial(me.playerId, a, false);
    store->linkSocial(friendOf.playerId, b, false);
    store->linkSocial(stranger.playerId, c, false);
    // Friendship joins social ids, not players, so each player is linked to one first. Nobody
    // befriends c, which makes its player the stranger.
    service->addSocialFriends(a, b);

    auto push = [&](const std::string& target) {
        return Json{{"functionName", "SendPushToPlayerId"},
                    {"functionParameters", {{"Id", target}, {"subject", "Leaderboard"}, {"message", "Your Friend Me has claim your spot!"}}}};
    };
    const Json r = ok("ExecuteCloudScript", push(friendOf.playerId), me.ticket);
    EXPECT_EQ(r["FunctionName"], "SendPushToPlayerId");
    // A real player who is no friend gives a rights error, while an id that no player has gives
    // not found.
    EXPECT_EQ(fails("ExecuteCloudScript", push(stranger.playerId), me.ticket), kInsufficientRights);
    EXPECT_EQ(fails("ExecuteCloudScript", push("FFFFFFFFFFFFFFFF"), me.ticket), kAccountNotFound);
    EXPECT_EQ(fails("ExecuteCloudScript", {{"functionName", "SendPushToPlayerId"}}, me.ticket), kInvalidParams);
    EXPECT_EQ(fails("ExecuteCloudScript", {{"functionName", "GrantGems"}}, me.ticket), kNotFound);

    const Json got = ok("GetPushMessages", {}, friendOf.ticket)["Messages"];
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["SenderId"], me.playerId);
    EXPECT_EQ(got[0]["Subject"], "Leaderboard");
    EXPECT_EQ(got[0]["Message"], "Your Friend Me has claim your spot!");
    EXPECT_TRUE(ok("GetPushMessages", {}, friendOf.ticket)["Messages"].empty());
    EXPECT_TRUE(ok("GetPushMessages", {}, stranger.ticket)["Messages"].empty());
}

TEST_P(TitleServices, ContentFilesByKeyStayInsideTheFolder) {
    const auto dir = std::filesystem::temp_directory_path() / ("fs-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "androidhr5c2") << "bundle";
    std::ofstream(dir / "sub" / "inner") << "x";
    std::ofstream(dir.parent_path() / "outside-secret") << "x";
    ServiceSettings s = defaultSettings();
    s.contentDir = dir;
    rebuild(s);
    // The rebuilt service gets a fresh sign-in, and the calls below use that ticket.
    me = device("dev-me");

    const std::string url = ok("GetAssetBundleURL", {{"Key", "androidhr5c2"}}, me.ticket)["URL"];
    EXPECT_EQ(url, "file://" + (dir / "androidhr5c2").string());
    // These keys fail for different reasons, such as no file, an existing file outside the folder,
    // or a folder in place of a file, yet all get the same error.
    for (const char* key : {"missing", "../outside-secret", "sub/inner", "sub", "", ".."})
        EXPECT_EQ(fails("GetAssetBundleURL", {{"Key", key}}, me.ticket), kNotFound) << key;
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir.parent_path() / "outside-secret");
}

TEST_P(TitleServices, CatalogIsSeededAndSetByTheOperator) {
    const Json items = ok("GetCatalogItems", {{"catalogVersion", "main"}}, me.ticket)["Catalog"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]["IsTradable"].get<bool>());
    EXPECT_EQ(items[0]["CustomData"], "gemsRewardAmount=100;cashRewardAmount=50000");
    EXPECT_EQ(items[0]["VirtualCurrencyPrices"], (Json{{"RM", 499}}));
    EXPECT_EQ(items[0]["ItemImageUrl"], "");  // no content folder holds its picture here

    service->setCatalog("spring", Json::array({{{"ItemId", "x"}, {"IsTradable", false}}}));
    EXPECT_EQ(ok("GetCatalogItems", {{"catalogVersion", "spring"}}, me.ticket)["Catalog"][0]["ItemId"], "x");
    EXPECT_EQ(fails("GetCatalogItems", {{"catalogVersion", "winter"}}, me.ticket), kNotFound);
    // The seed never overwrites what the operator set.
    service->setCatalog("main", Json::array());
    // A second service on the same store gets its chance to seed again. An empty catalog must
    // still count as set, or the default item would come back here.
    Service again(*store, defaultSettings(), [this] { return nowMs; });
    EXPECT_TRUE(again.call("GetCatalogItems", {{"catalogVersion", "main"}}, me.ticket)["Catalog"].empty());
}

}  // namespace
}  // namespace backend::testing
