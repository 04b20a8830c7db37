// A first session of the real game, in process, with one backend operation failing on every
// call (service unavailable) or answering 2 s late. The game must keep running, and a start
// afterwards with a healthy backend must find everything the backend took: the price of a
// house spent exactly when its house is stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/automation/command_processor.hpp"
#include "engine/log.hpp"
#include "backend/service.hpp"
#include "game/market/purchase_outbox.hpp"
#include "game_app.hpp"
#include "platform/backend/backend_client.hpp"

namespace {

namespace fs = std::filesystem;
using eng::Json;

const std::string kListing = "/Gameplay/Canvas/Listing";
const std::string kPurpose = "/Gameplay/Canvas/Purpose";
const std::string kPanel = "/Gameplay/Canvas/HouseScreen";
const std::string kWallet = "/PlayerDataWarehouse";
const std::string kOffer = "/Gameplay/Canvas/PromoOffer";
constexpr int kForever = 1000000;

// What a first session sends, in the order it first sends it.
const char* const kSentOperations[] = {
    "SilentlyAuthenticate",  "GetUserData",           "FetchPlayerInventoryAndCurrencies",
    "UpdateUserData",        "GetAssetBundleURL",     "GetCatalogItems",       "GetLeaderboard",
    "GetLeaderboardAroundPlayer", "GetFriendsLeaderboard", "GetFriendLeaderboardAroundPlayer",
    "SubtractUserCurrency",  "GetServerTime",         "GetPushMessages",
};

// The game on a data folder, driven by the automation commands.
struct Session {
    flipstead::GameApp app;
    eng::automation::CommandProcessor commands{app};

    // A device that has shown every tutorial step: its boxes would close the popups looked at.
    explicit Session(const fs::path& data) : app(options(data)) {
        for (const char* step : {"tut_storelisting", "tut_openhouse", "tut_oh", "tut_workshop", "tut_renovationManagers",
                                 "tut_managers", "tut_HUD", "tut_rain"})
            ask({{"op", "prefs"}, {"key", step}, {"value", 1}});
    }
    static flipstead::LaunchOptions options(const fs::path& data) {
        flipstead::LaunchOptions o;
        o.dataDir = data;
        o.assetsDir = eng::defaultAssetsDir();
        o.seed = 11;
        o.headless = true;
        return o;
    }
    plat::FaultPlan& faults() { return app.world().service<plat::BackendClient>()->faults(); }

    Json ask(Json command) {
        Json a = commands.handle(command);
        EXPECT_TRUE(a.value("ok", false)) << command.dump() << " -> " << a.dump();
        return a;
    }
    Json get(const std::string& path, const std::string& component, const std::string& field) {
        return ask({{"op", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    std::vector<std::string> find(const std::string& component) {
        return commands.handle({{"op", "find"}, {"component", component}})["paths"].get<std::vector<std::string>>();
    }
    bool shown(const std::string& path) {
        Json a = commands.handle({{"op", "dump"}, {"path", path}});
        return a.value("ok", false) && a["tree"].value("activeInHierarchy", false);
    }
    std::string tap(const std::string& path) {
        Json hit = ask({{"op", "tap"}, {"path", path}})["hit"];
        return hit.is_string() ? hit.get<std::string>() : "";
    }
    bool inGameplay() { return !find("GameController").empty(); }
    // Game time in steps until `done`, at most `seconds` of it.
    bool until(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            if (done()) return true;
            ask({{"op", "advance"}, {"seconds", 0.25}});
        }
        return done();
    }
    Json backend(const std::string& operation) {
        return ask({{"op", "backend"}, {"operation", operation}, {"args", Json::object()}})["reply"];
    }
    std::vector<std::string> houseKeys() {
        std::vector<std::string> keys;
        const Json data = backend("GetUserData")["Data"];
        for (const auto& [key, value] : data.items())
            if (!key.empty() && key[0] == 'h') keys.push_back(key);
        return keys;
    }
    int32_t storedCash() { return backend("FetchPlayerInventoryAndCurrencies")["VirtualCurrency"]["CH"].get<int32_t>(); }
    size_t housesInProgress() { return get(kPanel, "CurrentActiveHouses", "activeHouses").size(); }
};

struct Played {
    bool reachedGameplay = false;
    bool choseAPurpose = false;
    int32_t startingCash = 0, price = 0;
    std::string errorPopup;  // the pop-up the purchase shows when the backend refuses the price
};

// Loads, buys the cheapest house for sale and plays on a little.
Played playFirstSession(Session& s) {
    Played p;
    p.reachedGameplay = s.until([&] { return s.inGameplay() && s.shown(kListing); }, 90);
    if (!p.reachedGameplay) return p;
    // The promotional offer opens with the scene; this player closes it.
    if (s.shown(kOffer)) s.tap(kOffer + "/Window/CloseButton");
    const std::string entry = s.find("HouseAttributesLogic").front();
    p.startingCash = s.get(kWallet, "PlayerDataWarehouse", "cash").get<int32_t>();
    p.price = s.get(entry, "HouseAttributesLogic", "price").get<int32_t>();
    if (const Json popup = s.get(entry, "HouseAttributesLogic", "errorPopup"); popup.is_string())
        p.errorPopup = popup.get<std::string>();
    if (s.tap(entry + "/Card/BuyButton").empty()) return p;
    if (!s.until([&] { return s.shown(kPurpose); }, 5)) return p;
    p.choseAPurpose = !s.tap(kPurpose + "/HousePurpose/Select/SaleButton").empty();
    // Past the first poll for push messages, 15 s after signing in.
    s.until([] { return false; }, 12);
    return p;
}

struct Case {
    std::string operation;
    bool late;  // else every call fails with 1123
};

class FaultMatrix : public ::testing::TestWithParam<Case> {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("fs_fault_" + std::to_string(::getpid()) + "_" + GetParam().operation + (GetParam().late ? "_late" : "_down"));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_P(FaultMatrix, TheGameKeepsRunningAndLosesNothingTheBackendTook) {
    const Case c = GetParam();
    Played played;
    {
        Session s(dir);
        if (c.late) s.faults().add(c.operation, 0, "", kForever, 2.0);
        else s.faults().add(c.operation, 1123, "service unavailable", kForever);
        played = playFirstSession(s);
        // Still answering, still running frames.
        EXPECT_TRUE(s.commands.handle({{"op", "advance"}, {"seconds", 1}}).value("ok", false));
        if (c.late) {
            // Late answers only slow the session down.
            EXPECT_TRUE(played.reachedGameplay);
            EXPECT_TRUE(played.choseAPurpose);
        }
        if (played.choseAPurpose) {
            EXPECT_EQ(s.get(kWallet, "PlayerDataWarehouse", "cash").get<int32_t>(), played.startingCash - played.price);
            EXPECT_EQ(s.housesInProgress(), 1u);
            if (c.operation == "SubtractUserCurrency" && !c.late) {
                EXPECT_TRUE(eng::Log::contains("SubtractCurrencyFailed error: service unavailable"));
                EXPECT_TRUE(s.shown(played.errorPopup)) << played.errorPopup;
            }
        }
        s.faults().clear();
        s.ask({{"op", "quit"}});
    }
    // The next start, with the backend healthy again.
    Session s(dir);
    ASSERT_TRUE(s.until([&] { return s.inGameplay() && !s.shown("/Gameplay/Canvas/LoadingOverlay"); }, 90));
    s.until([] { return false; }, 2 * game::PurchaseOutbox::kRetrySeconds);
    const auto keys = s.houseKeys();
    if (played.choseAPurpose) {
        EXPECT_EQ(keys.size(), 1u);
        EXPECT_EQ(s.housesInProgress(), 1u);
        EXPECT_EQ(s.storedCash(), played.startingCash - played.price);
        EXPECT_EQ(s.get(kWallet, "PlayerDataWarehouse", "cash").get<int32_t>(), played.startingCash - played.price);
    } else {
        EXPECT_EQ(keys.size(), s.housesInProgress());
    }
    EXPECT_EQ(s.ask({{"op", "quit"}}).value("ok", false), true);
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const char* op : kSentOperations)
        for (bool late : {false, true}) all.push_back({op, late});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultMatrix, ::testing::ValuesIn(cases()), [](const auto& info) {
    return info.param.operation + (info.param.late ? "Late" : "Unavailable");
});

// The matrix covers what the game sends: a healthy first session sends exactly these.
TEST(FaultMatrixOperations, AreTheOnesAFirstSessionSends) {
    const fs::path dir = fs::temp_directory_path() / ("fs_fault_" + std::to_string(::getpid()) + "_healthy");
    fs::remove_all(dir);
    std::set<std::string> sent;
    {
        Session s(dir);
        // A planned answer with no error and no delay changes nothing but counts the calls.
        for (const auto& [op, needsTicket] : backend::Service::operations()) s.faults().add(op, 0, "", kForever);
        const Played p = playFirstSession(s);
        EXPECT_TRUE(p.choseAPurpose);
        for (const auto& [op, needsTicket] : backend::Service::operations())
            if (s.faults().remaining(op) < kForever) sent.insert(op);
        s.ask({{"op", "quit"}});
    }
    fs::remove_all(dir);
    EXPECT_EQ(sent, std::set<std::string>(std::begin(kSentOperations), std::end(kSentOperations)));
}

}  // namespace
