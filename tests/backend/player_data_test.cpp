/*
 * Checks the key-value data a player keeps: setting and removing keys, size limits, who may read
 * or write, and the reply text of reads. Most tests go through the service on each kind of store,
 * with a signed-in player and a clock that the test moves by hand. One test works on a SQLite file
 * directly, because it has to take the schema back to an older state between two openings. Tests
 * that rebuild the service with other settings sign the player in again before using the ticket.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "backend/utc_time.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

// The member me is initialised after the base fixture is constructed, so the service is there to
// sign in to. A ticket goes with the service that gave it: after rebuild() a test assigns me anew.
class PlayerData : public ServiceTest {
protected:
    // Writes as Public unless told otherwise, while the service itself falls back to Private. A
    // test of the service's default must therefore call UpdateUserData itself.
    Json update(const Json& data, const Json& removeKeys = nullptr, const char* permission = "Public") {
        return ok("UpdateUserData", {{"data", data}, {"removeKeys", removeKeys}, {"permission", permission}}, me.ticket);
    }
    // A null getKeys asks for all keys the reader may see.
    Json all(const Session& s) { return ok("GetUserData", {{"getKeys", nullptr}}, s.ticket)["Data"]; }

    Session me = device("dev-me");
};
INSTANTIATE_TEST_SUITE_P(Stores, PlayerData, kStores, storeName);

TEST_P(PlayerData, SetsAndRemovesInOneUpdateWithUpdateTimes) {
    update({{"level", "0"}, {"hr5c2_123456i0", "{}"}, {"tutfinished", "false"}});
    const std::int64_t firstWrite = nowMs;
    // Moves the clock a minute on, so that a rewritten key and an untouched one can be told apart
    // by LastUpdated.
    nowMs += 60'000;
    update({{"level", "3"}}, Json::array({"hr5c2_123456i0"}));

    const Json data = all(me);
    // Three keys were written and one removed, which leaves level and tutfinished. The second did
    // not take part in the later update and keeps its first time.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data["level"]["Value"], "3");
    EXPECT_EQ(data["level"]["LastUpdated"], formatUtcMs(nowMs));
    EXPECT_EQ(data["level"]["Permission"], "Public");
    EXPECT_EQ(data["tutfinished"]["LastUpdated"], formatUtcMs(firstWrite));
    EXPECT_FALSE(data.contains("hr5c2_123456i0"));

    // A null data map with a removal only removes.
    ok("UpdateUserData", {{"data", nullptr}, {"removeKeys", Json::array({"tutfinished"})}}, me.ticket);
    EXPECT_EQ(all(me).size(), 1u);

    // Listed keys: only those that exist.
    const Json some = ok("GetUserData", {{"getKeys", Json::array({"level", "missing"})}}, me.ticket)["Data"];
    EXPECT_EQ(some.size(), 1u);
    EXPECT_TRUE(some.contains("level"));
}

TEST_P(PlayerData, BoundsRefuseTheWholeUpdate) {
    // Small limits let each case pass just one of them. The key limit counts set and removed keys
    // together: two of each make 4, over 3.
    ServiceSettings s = defaultSettings();
    s.maxKeysPerUpdate = 3;
    s.maxKeyBytes = 8;
    s.maxValueBytes = 100;
    s.maxTotalDataBytes = 200;
    rebuild(s);
    me = device("dev-me");
    // Five bytes, key and value together. They also tip the total case: two keys of 1 + 99 bytes
    // make 200, and with these 205.
    update({{"keep", "v"}});

    // Where a case has several keys, a valid one stands beside the faulty one, so an update
    // applied in part would leave a trace.
    struct Case {
        const char* what;
        Json args;
        int code;
    };
    const std::string big(101, 'x');
    const Case cases[] = {
        {"too many keys", {{"data", {{"a", "1"}, {"b", "1"}}}, {"removeKeys", {"c", "d"}}}, kTooManyKeys},
        {"key too long", {{"data", {{"a", "1"}, {"123456789", "1"}}}}, kKeyTooLong},
        {"value too long", {{"data", {{"a", "1"}, {"b", big}}}}, kValueTooLong},
        {"total too large", {{"data", {{"a", std::string(99, 'x')}, {"b", std::string(99, 'x')}}}}, kDataTooLarge},
        {"empty key", {{"data", {{"", "1"}}}}, kInvalidParams},
        {"value not a string", {{"data", {{"a", 5}}}}, kInvalidParams},
        {"set and removed at once", {{"data", {{"a", "1"}}}, {"removeKeys", {"a"}}}, kInvalidParams},
        {"nothing to do", {{"data", nullptr}, {"removeKeys", nullptr}}, kInvalidParams},
        {"unknown permission", {{"data", {{"a", "1"}}}, {"permission", "Everyone"}}, kInvalidParams},
    };
    for (const auto& c : cases) EXPECT_EQ(fails("UpdateUserData", c.args, me.ticket), c.code) << c.what;

    // Read once after all the refusals: anything besides keep came from an update that should have
    // been refused whole.
    const Json data = all(me);
    EXPECT_EQ(data.size(), 1u) << data.dump();
    EXPECT_TRUE(data.contains("keep"));
}

// The bound counts what the player holds after the update: replaced values count at their
// new size, removed keys no longer count, a refused update leaves nothing behind, and other
// players' data is theirs.
TEST_P(PlayerData, TheSizeBoundCountsWhatThePlayerHoldsNow) {
    ServiceSettings s = defaultSettings();
    s.maxTotalDataBytes = 200;
    rebuild(s);
    me = device("dev-me");
    const Session other = device("dev-other");
    // 100 bytes held by someone else. If they counted here, the first step below would reach 300
    // and be refused.
    ok("UpdateUserData", {{"data", {{"a", std::string(99, 'o')}}}}, other.ticket);

    // Code 0 stands for an update that goes through. The steps build on each other, so their order
    // matters.
    struct Step {
        const char* what;
        Json data;
        Json removeKeys;
        int code;
    };
    // Held after each step, keys included: 200; 202 refused; 2 + 100 = 102 once a is replaced; 102
    // + 97 = 199; 201 refused; then b leaves with 100 and d brings 100, so 199 again.
    const Step steps[] = {
        {"two keys of 100 bytes fill it", {{"a", std::string(99, 'x')}, {"b", std::string(99, 'x')}}, nullptr, 0},
        {"two bytes more pass it", {{"c", "1"}}, nullptr, kDataTooLarge},
        {"a value replaced counts at its new size", {{"a", "y"}}, nullptr, 0},
        {"the refused update left nothing counted", {{"c", std::string(96, 'x')}}, nullptr, 0},
        {"one byte more", {{"d", "1"}}, nullptr, kDataTooLarge},
        {"a removed key counts no more", {{"d", std::string(99, 'x')}}, Json::array({"b"}), 0},
    };
    for (const auto& step : steps) {
        Json args{{"data", step.data}, {"removeKeys", step.removeKeys}, {"permission", "Public"}};
        EXPECT_EQ(fails("UpdateUserData", args, me.ticket), step.code) << step.what;
    }
    // The keys left are a, c and d.
    EXPECT_EQ(all(me).size(), 3u);
}

// A database from before the running sizes: they are summed when it is opened.
TEST(PlayerDataStore, AnOlderDatabaseGetsItsSizesOnOpening) {
    const auto dir = std::filesystem::temp_directory_path() / ("fs-size-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "backend.sqlite").string();
    // One key byte and 99 value bytes: exactly half of the limit used throughout this test.
    DataUpdate fill;
    fill.set = {{"a", std::string(99, 'x')}};
    fill.maxTotalBytes = 200;
    {
        // The inner scope closes the store before the file is changed underneath it by a plain
        // connection.
        SqliteStore store(path);
        ASSERT_EQ(store.updateData("p1", fill), DataUpdateResult::Ok);
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Takes away the size bookkeeping and the schema version but leaves the player's row in
        // place, so the size has to be worked out again from the data. The index is dropped before
        // the column, since SQLite refuses to drop a column that an index uses.
        ASSERT_EQ(sqlite3_exec(db,
                               "DROP TRIGGER player_data_size_insert; DROP TRIGGER player_data_size_delete; "
                               "DROP TRIGGER player_data_size_update; DROP TABLE player_data_size; "
                               "DROP INDEX statistics_changes; ALTER TABLE statistics DROP COLUMN seq; "
                               "DROP TABLE schema_version; PRAGMA user_version = 0;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Opening must bring back the tables and triggers and count the 100 bytes already there.
    SqliteStore store(path);
    DataUpdate more;
    more.set = {{"b", std::string(99, 'x')}};
    more.maxTotalBytes = 200;
    // 100 + 100 fills the limit exactly and is accepted; the two bytes of the next update make
    // 202. Had the count started from zero at opening, that last update would fit.
    EXPECT_EQ(store.updateData("p1", more), DataUpdateResult::Ok);
    more.set = {{"c", "1"}};
    EXPECT_EQ(store.updateData("p1", more), DataUpdateResult::TooLarge);
    std::filesystem::remove_all(dir);
}

TEST_P(PlayerData, OthersReadOnlyPublicKeysAndNeverWrite) {
    // A permission applies to the keys of its own update, so the second, private one leaves shown
    // public.
    update({{"shown", "1"}});
    update({{"hidden", "2"}}, nullptr, "Private");
    const Session other = device("dev-other");

    const Json seen = ok("GetUserData", {{"playFabId", me.playerId}}, other.ticket)["Data"];
    EXPECT_TRUE(seen.contains("shown"));
    EXPECT_FALSE(seen.contains("hidden"));
    EXPECT_TRUE(all(me).contains("hidden"));  // the owner sees both
    // An id that belongs to nobody is an error, not an empty result.
    EXPECT_EQ(fails("GetUserData", {{"playFabId", "0000000000000000"}}, other.ticket), kAccountNotFound);

    EXPECT_EQ(fails("UpdateUserData", {{"playFabId", me.playerId}, {"data", {{"shown", "hacked"}}}}, other.ticket),
              kInsufficientRights);
    // Without a player id the write goes to the caller's own data. The same key name then exists
    // for both players, each with its own value.
    ok("UpdateUserData", {{"data", {{"shown", "mine"}}}, {"permission", "Public"}}, other.ticket);

    EXPECT_EQ(all(me)["shown"]["Value"], "1");
    EXPECT_EQ(all(other)["shown"]["Value"], "mine");
}

// Player ids come with every leaderboard row, so personal data must stay with its owner
// even where an older client wrote it public.
TEST_P(PlayerData, OthersNeverReadPersonalKeys) {
    // Sent as Public, like everything update() writes by default; the two mail keys must still
    // come back as private.
    update({{"Email", "me@example.com"}, {"Facebook Email", "me@social.example"}, {"level", "4"}});
    const Session other = device("dev-other");
    // Asks for everything and then for the keys by name, because naming a key must not reveal more
    // than a full read does.
    for (const Json& keys : {Json(nullptr), Json::array({"Email", "Facebook Email", "level"})}) {
        const Json seen = ok("GetUserData", {{"playFabId", me.playerId}, {"getKeys", keys}}, other.ticket)["Data"];
        EXPECT_FALSE(seen.contains("Email")) << keys;
        EXPECT_FALSE(seen.contains("Facebook Email")) << keys;
        EXPECT_TRUE(seen.contains("level")) << keys;
    }
    // The owner still gets the values, so the keys are withheld from others and not dropped on
    // writing.
    for (const char* key : {"Email", "Facebook Email"}) {
        EXPECT_FALSE(all(me)[key]["Value"].get<std::string>().empty()) << key;
        EXPECT_EQ(all(me)[key]["Permission"], "Private") << key;
    }
}

// A player's own read checks the session in the same query as the data.
TEST_P(PlayerData, OwnReadsSeeTheSessionsPlayerOnlyAndNeedALiveSession) {
    const Session other = device("dev-other");
    EXPECT_TRUE(all(other).empty());
    update({{"level", "3"}});
    ok("UpdateUserData", {{"data", {{"level", "9"}, {"coins", "1"}}}}, other.ticket);
    // The value on the right comes from a second read, so this line proves only that level is the
    // sole key; the next one checks its value.
    EXPECT_EQ(all(me), (Json{{"level", all(me)["level"]}}));
    EXPECT_EQ(all(me)["level"]["Value"], "3");
    const Json some = ok("GetUserData", {{"getKeys", Json::array({"level", "coins"})}}, me.ticket)["Data"];
    EXPECT_EQ(some.size(), 1u);
    EXPECT_EQ(some["level"]["Value"], "3");

    // A dead session is the answer, before any fault in the arguments.
    for (const Json& keys : {Json(nullptr), Json::array({"level"}), Json(5)})
        EXPECT_EQ(fails("GetUserData", {{"getKeys", keys}}, "not-a-ticket"), kNotAuthenticated) << keys;
    // Seconds to milliseconds. The clock has not moved since the sign-in, so the session is now
    // exactly as old as its lifetime, and that already counts as expired.
    nowMs += service->settings().sessionLifetimeSeconds * 1000;
    EXPECT_EQ(fails("GetUserData", {}, me.ticket), kNotAuthenticated);
    EXPECT_EQ(fails("GetUserData", {{"getKeys", Json::array({"level"})}}, me.ticket), kNotAuthenticated);
}

// The server writes a read's reply text from the rows, without the tree; the fixture compares
// the two forms on every read, so these rows are the ones where they could part.
TEST_P(PlayerData, ReplyTextFromTheRowsIsTheTreesText) {
    const std::string house = R"({"houseID":"hg3c2_4839","note":"a \"b\" \\ c"})";
    // Quotes and backslashes in keys as well as values, UTF-8 characters of two, three and four
    // bytes, control characters, a quote far into a long value, and an empty value. In ctrl the
    // space after \x7f ends the escape; without it the e of end would be read as another hex
    // digit.
    update({{"caf\xC3\xA9 \"key\" \\", "cr\xC3\xA8me \xE2\x82\xAC \xF0\x9F\x8F\xA0"},
            {"house", house},
            {"ctrl", std::string("tab\there\nnew\r\b\f\x01\x1f\x7f end")},
            {"long", std::string(300, 'a') + "\"" + std::string(40, 'b')},
            {"empty", ""},
            {"Email", "me@example.com"}});  // written public, read as private
    // Not a whole number of seconds, so the later row's time differs in its milliseconds too.
    nowMs += 1'234;
    update({{"later", "1"}}, nullptr, "Private");
    const Session other = device("dev-other");
    // All keys, a list with one that does not exist, and an empty list, each read by the owner, by
    // a stranger, and by the owner under their own id.
    for (const Json& keys : {Json(nullptr), Json::array({"house", "later", "Email", "missing"}), Json::array()}) {
        ok("GetUserData", {{"getKeys", keys}}, me.ticket);
        ok("GetUserData", {{"getKeys", keys}, {"playFabId", me.playerId}}, other.ticket);
        ok("GetUserData", {{"getKeys", keys}, {"playFabId", me.playerId}}, me.ticket);
    }
    // Refused reads have a reply text as well, so an unknown player, a bad argument and a dead
    // ticket go through the same comparison.
    fails("GetUserData", {{"playFabId", "0000000000000000"}}, other.ticket);
    fails("GetUserData", {{"getKeys", 5}}, me.ticket);
    fails("GetUserData", {}, "not-a-ticket");
}

TEST_P(PlayerData, PermissionDefaultsToPrivate) {
    // Calls the service directly with no permission, since update() would send Public.
    ok("UpdateUserData", {{"data", {{"k", "v"}}}}, me.ticket);
    EXPECT_EQ(all(me)["k"]["Permission"], "Private");
}

}  // namespace
}  // namespace backend::testing
