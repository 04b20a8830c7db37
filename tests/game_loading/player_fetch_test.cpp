/*
 * Runs the data load after sign-in against a scripted backend and checks what the player's wallet
 * holds, what is written back and which pictures are queued. Sign-in comes first, then any stored
 * records, then BeginLoading; frames must run before results appear. The load reads the inventory
 * and the user data, fills the wallet, writes back missing or rejected values and hands the owned
 * and predicted keys to the bundle list. A failure in either read stops this and shows a popup
 * with a retry button.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.hpp"
#include "loading_world.hpp"

using namespace loadtest;

namespace {

// The single-key writes the load sent, as key -> value.
std::map<std::string, std::string> writes(const LoadingWorld& w) {
    std::map<std::string, std::string> out;
    for (const auto& args : w.client.of("UpdateUserData")) {
        // Each write must carry exactly one key. Merging them into a map hides the order of the
        // writes, and a repeated key keeps its last value.
        EXPECT_EQ(args["data"].size(), 1u);
        for (const auto& [k, v] : args["data"].items()) out[k] = v.get<std::string>();
    }
    return out;
}

// Until the prediction has handed its list to the picture download.
bool loaded(LoadingWorld& w) {
    return w.runUntil([&] { return !w.bundles()->playfabAssetPaths.empty(); });
}

TEST(PlayerFetchData, NewPlayerGetsBalancesAndTheDefaultsWrittenBack) {
    LoadingWorld w(freshDir("new-player"));
    w.addLevels(1, 2);
    w.signInAndLoad();
    ASSERT_TRUE(loaded(w));
    // The write-backs may arrive after the picture list, so the test waits for all three. A
    // missing one shows in the comparison of the writes below.
    w.runUntil([&] { return w.client.of("UpdateUserData").size() >= 3; });

    EXPECT_TRUE(eng::Log::contains("Fetch Success"));
    EXPECT_EQ(w.wallet()->cash, 250000);
    EXPECT_EQ(w.wallet()->gems, 50);
    EXPECT_EQ(w.wallet()->level, 0);
    // The value in memory differs from the one written back: a new player has true here while
    // "false" is stored.
    EXPECT_TRUE(w.wallet()->kickLeaderboard);
    EXPECT_FALSE(w.wallet()->isTutorialFinished);
    EXPECT_EQ(writes(w), (std::map<std::string, std::string>{
                             {"level", "0"}, {"kickLeaderboard", "false"}, {"tutfinished", "false"}}));
    // Nothing owned yet: the list is the prediction alone.
    EXPECT_EQ(w.bundles()->playfabAssetPaths, w.prediction()->predictedValuesBuffer);
    ASSERT_TRUE(w.reachedGameplay());
    // Shows that the default level reached the stored data, not just that a request was sent.
    EXPECT_EQ(w.data()["level"], "0");
}

TEST(PlayerFetchData, StoredHousesAreFetchedFirstInBothLooks) {
    LoadingWorld w(freshDir("houses-first"));
    w.signIn();
    w.store({{"hr5c2_3i1", "{}"},
             {"hg7c1_200000i12", "{}"},
             {"lasthouse", R"({"houseID":"hr9c4","spentValue":90000,"soldValue":150000})"},
             {"level", "6"},
             {"kickLeaderboard", "false"},
             {"tutfinished", "true"},
             {"renthouse", "[]"},
             {"p", "{}"}});
    // Drops the lines logged during sign-in, so the count of errors below covers this load alone.
    eng::Log::clear();
    w.loading()->BeginLoading();
    ASSERT_TRUE(loaded(w));
    w.frames(10);

    const auto& list = w.bundles()->playfabAssetPaths;
    // Only the first four entries are compared, since the predicted keys come after the owned
    // ones.
    const std::vector<std::string> owned(list.begin(), list.begin() + 4);
    // In the backend's order of keys: the ruined house in both looks, the two-digit index
    // cut back at its '_', then the last house sold as it was stored.
    EXPECT_EQ(owned, (std::vector<std::string>{"hg7c1", "hr5c2", "hg5c2", "hr9c4"}));
    int fixes = 0;
    // Compares the whole text, trailing space included, and only counts lines logged as errors.
    for (const auto& line : eng::Log::lines()) fixes += line.text == "Add a fix " && line.level == eng::LogLevel::Error;
    EXPECT_EQ(fixes, 1);

    EXPECT_EQ(w.wallet()->level, 6);
    EXPECT_EQ(w.wallet()->levelHouseGeneration, 6);
    EXPECT_FALSE(w.wallet()->kickLeaderboard);
    EXPECT_TRUE(w.wallet()->isTutorialFinished);  // though the local tutorial keys are all 0
    EXPECT_TRUE(eng::Log::contains("true"));
    // Level and both flags were stored in readable form, so nothing is written back.
    EXPECT_TRUE(writes(w).empty());
}

TEST(PlayerFetchData, StoredLevelsAndFlagsAsTheyRead) {
    struct Case {
        std::map<std::string, std::string> stored;
        int32_t level;
        bool kick, tutorial;
        std::map<std::string, std::string> written;
    };
    // "7abc" is refused as a whole, not read as 7, and "21" lies above the top level of 20; both
    // give level 0 and write "0" back. A valid "0" is written back too. For the flags only "true"
    // reads as true, so "maybe" and "yes" are false. A missing kickLeaderboard is true in memory
    // and stored as "false".
    const Case cases[] = {
        {{{"level", "0"}, {"kickLeaderboard", "false"}, {"tutfinished", "false"}}, 0, false, false, {{"level", "0"}}},
        {{{"level", "20"}, {"kickLeaderboard", "true"}, {"tutfinished", "yes"}}, 20, true, false, {}},
        {{{"level", "7abc"}, {"kickLeaderboard", "maybe"}, {"tutfinished", "true"}}, 0, false, true, {{"level", "0"}}},
        {{{"level", "21"}, {"tutfinished", "false"}}, 0, true, false, {{"level", "0"}, {"kickLeaderboard", "false"}}},
    };
    for (const Case& c : cases) {
        LoadingWorld w(freshDir("levels"));
        w.signIn();
        w.store(c.stored);
        w.loading()->BeginLoading();
        ASSERT_TRUE(loaded(w));
        w.frames(10);
        const std::string label = c.stored.at("level");
        EXPECT_EQ(w.wallet()->level, c.level) << label;
        EXPECT_EQ(w.wallet()->kickLeaderboard, c.kick) << label;
        EXPECT_EQ(w.wallet()->isTutorialFinished, c.tutorial) << label;
        EXPECT_EQ(writes(w), c.written) << label;
        // The error is expected only when level 0 came from refused text, not when "0" was what
        // had been stored.
        EXPECT_EQ(eng::Log::mentions("is not a level", eng::LogLevel::Error), c.level == 0 && label != "0") << label;
    }
}

// A failed read stops the load: no prediction, no bar. The loading screen says so and its
// button starts the load again.
TEST(PlayerFetchData, AFailedReadOffersToTryAgain) {
    struct Case {
        const char* operation;
        bool logsFetchError;
    };
    // The two reads fail differently: only the inventory read logs a fetch error, but both must
    // end in the same popup.
    for (const Case c : {Case{"FetchPlayerInventoryAndCurrencies", true}, Case{"GetUserData", false}}) {
        LoadingWorld w(freshDir("read-fails"));
        w.addLevels(1, 2);
        w.backend.faults().add(c.operation, 1123, "The service is unavailable");
        w.signInAndLoad();
        ASSERT_TRUE(w.runUntil([&] { return w.shown("/Start/Canvas/LoadFailedPopup"); })) << c.operation;
        // Gives a load that wrongly went on the time to fill the lists before they are checked to
        // be empty.
        w.frames(30);
        EXPECT_EQ(eng::Log::contains("Fetch Error: The service is unavailable", eng::LogLevel::Error), c.logsFetchError)
            << c.operation;
        EXPECT_TRUE(w.bundles()->playfabAssetPaths.empty()) << c.operation;
        EXPECT_TRUE(w.prediction()->predictedValuesBuffer.empty()) << c.operation;
        EXPECT_TRUE(w.shown("/Start/Canvas/LoginCanvas")) << c.operation;

        // The test never clears the fault, yet the second load succeeds, so the fault applies to
        // the first read only.
        ASSERT_TRUE(w.tap("/Start/Canvas/LoadFailedPopup/Window/RetryButton")) << c.operation;
        EXPECT_FALSE(w.shown("/Start/Canvas/LoadFailedPopup")) << c.operation;
        ASSERT_TRUE(w.reachedGameplay()) << c.operation;
        EXPECT_EQ(w.wallet()->cash, 250000) << c.operation;
    }
}

TEST(PlayerFetchData, ALoadUnderWayIsNotStartedTwice) {
    LoadingWorld w(freshDir("twice"));
    w.addLevels(1, 2);
    w.signIn();
    w.loading()->BeginLoading();
    // No frame runs between the two calls, so the second arrives while the first load is still
    // waiting.
    w.loading()->BeginLoading();
    ASSERT_TRUE(loaded(w));
    w.frames(10);
    EXPECT_EQ(w.client.of("FetchPlayerInventoryAndCurrencies").size(), 1u);
    EXPECT_EQ(w.client.of("GetUserData").size(), 1u);
}

TEST(PlayerFetchData, RecordKeysNameTheirPicture) {
    // The picture id is the part of a record key before the underscore, whatever the length of the
    // level or index. A key without that form, such as "h1", gives an empty string.
    EXPECT_EQ(game::PlayerFetchData::PictureIdOfRecordKey("hr5c2_3i1"), "hr5c2");
    EXPECT_EQ(game::PlayerFetchData::PictureIdOfRecordKey("hg5c2_3i1"), "hg5c2");
    EXPECT_EQ(game::PlayerFetchData::PictureIdOfRecordKey("hg12c4_104233i11"), "hg12c4");
    EXPECT_EQ(game::PlayerFetchData::PictureIdOfRecordKey("h1"), "");
}

}  // namespace
