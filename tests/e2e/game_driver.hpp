#pragma once
// The real game driven through its automation pipe as a test tool does, and a fresh data folder
// for each test, shared by the end-to-end tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/game_process.hpp"

namespace e2e {

using autotest::GameProcess;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// One running game and the commands a test tool sends it.
struct Game {
    std::unique_ptr<GameProcess> process;
    fs::path errFile;
    double time = 0;  // game seconds run so far

    // Tests that are not about the tutorial play a device that has shown every step already
    // (set through the settings store before the first frame); `withTutorial` plays it.
    Game(const fs::path& data, const fs::path& err, std::vector<std::string> extra = {}, bool withTutorial = false)
        : errFile(err) {
        std::vector<std::string> args{"--headless", "--control", "stdio", "--seed", "11", "--data-dir", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<GameProcess>(args, err);
        if (!withTutorial)
            for (const char* step : {"tut_storelisting", "tut_openhouse", "tut_oh", "tut_workshop",
                                     "tut_renovationManagers", "tut_managers", "tut_HUD", "tut_rain"})
                ask({{"op", "prefs"}, {"key", step}, {"value", 1}});
    }

    Json ask(const Json& command) {
        process->send(command.dump());
        auto line = process->readLine();
        if (!line) {
            ADD_FAILURE() << "no answer to " << command.dump() << "\n" << errors();
            return Json{{"ok", false}};
        }
        Json a = Json::parse(*line);
        EXPECT_TRUE(a.value("ok", false)) << command.dump() << " -> " << *line;
        return a;
    }
    void advance(double seconds) {
        Json a = ask({{"op", "advance"}, {"seconds", seconds}});
        time = a.value("time", time);
    }
    Json get(const std::string& path, const std::string& component, const std::string& field) {
        return ask({{"op", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    std::vector<std::string> find(const std::string& component) {
        return ask({{"op", "find"}, {"component", component}})["paths"].get<std::vector<std::string>>();
    }
    bool shown(const std::string& path) { return ask({{"op", "dump"}, {"path", path}})["tree"].value("activeInHierarchy", false); }
    std::string tap(const std::string& path) {
        Json hit = ask({{"op", "tap"}, {"path", path}})["hit"];
        return hit.is_string() ? hit.get<std::string>() : "";
    }
    bool inGameplay() { return !find("GameController").empty(); }

    // The full-screen advert of a later start, a sale or a rent collection covers the game
    // until the player closes it: waits up to `seconds` of game time for one and closes it.
    bool closeAdvert(double seconds = 10) {
        const std::string close = "/HouseAdFullScreen/CloseButton";
        const auto up = [&] {
            const auto buttons = find("Button");
            return std::find(buttons.begin(), buttons.end(), close) != buttons.end();
        };
        for (const double end = time + seconds; !up(); advance(0.25))
            if (time >= end) return false;
        return tap(close) == close;
    }

    // The game clock stepped a little at a time until `done`, so every state on the way
    // can be looked at; bounded by a few real seconds.
    bool until(const std::function<bool()>& done, double step = 0.1, int realSeconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            advance(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    int quit() {
        ask({{"op", "quit"}});
        process->closeInput();
        return process->wait().value_or(-1);
    }
    std::string errors() const {
        std::ifstream f(errFile);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// The scene paths the tests come back to.
inline const std::string kCanvas = "/Gameplay/Canvas";
inline const std::string kListing = kCanvas + "/Listing";
inline const std::string kDetails = kCanvas + "/Details";
inline const std::string kPurpose = kCanvas + "/Purpose";
inline const std::string kPanel = kCanvas + "/HouseScreen";
inline const std::string kWallet = "/PlayerDataWarehouse";
inline const std::string kRentals = "/PlayerRentHouseLogic";
inline const std::string kOffer = kCanvas + "/PromoOffer";
inline const std::string kWorkshop = kCanvas + "/Workshop";
inline const std::string kTiers = kCanvas + "/FixUpgradePopup/Window/Tiers/";
// Workshop rows and record fields in spec order (a buyer's request names its spec's number).
inline const char* const kSpecRows[] = {"Paint", "Flooring", "Bathroom", "Kitchen", "Roof", "Curb"};
inline const char* const kSpecTimers[] = {"paintTimer",   "flooringTimer", "bathroomTimer",
                                          "kitchenTimer", "roofTimer",     "curbTimer"};

// The promotional offer opens as the scene begins; a player who is not buying closes it.
inline void closeOffer(Game& g) {
    const std::string close = kOffer + "/Window/CloseButton";
    if (g.shown(kOffer)) {
        EXPECT_EQ(g.tap(close), close);
    }
}

enum class Purpose { Sale, Rent };

// The player data the backend keeps for the signed-in player.
inline Json backendData(Game& g) {
    return g.ask({{"op", "backend"}, {"operation", "GetUserData"}, {"args", Json::object()}})["reply"]["Data"];
}

// Whether the backend keeps the house's own record.
inline bool backendHasHouse(Game& g, const std::string& houseID) {
    const Json data = backendData(g);
    for (const auto& [key, value] : data.items())
        if (key.rfind(houseID, 0) == 0) return true;
    return false;
}

// The rental records the backend keeps under "renthouse" (an empty list when there are none).
inline Json storedRentals(Game& g) {
    const Json data = backendData(g);
    if (!data.contains("renthouse")) return Json::array();
    return Json::parse(data["renthouse"]["Value"].get<std::string>()).value("rentHouses", Json::array());
}

struct Bought {
    std::string house;  // its path on the house screen; empty when the purchase failed
    std::string houseID;
    int price = 0;
};

// Buys the first house of the listing through taps for `purpose` (a rental on the first lease
// term offered) and waits until the backend keeps what the purchase saves.
inline Bought buyFirstListing(Game& g, Purpose purpose) {
    Bought b;
    if (!g.until([&] { return g.inGameplay() && g.shown(kListing); }, 0.25)) {
        ADD_FAILURE() << "the listing never opened\n" << g.errors();
        return b;
    }
    closeOffer(g);
    const std::string entry = g.find("HouseAttributesLogic").front();
    const std::string houseID = g.get(entry, "HouseAttributesLogic", "houseID").get<std::string>();
    b.price = g.get(entry, "HouseAttributesLogic", "price").get<int>();
    if (g.tap(entry + "/Card/BuyButton").empty() || !g.until([&] { return g.shown(kPurpose); })) {
        ADD_FAILURE() << "no purpose screen for " << houseID;
        return b;
    }
    const std::string choice = kPurpose + "/HousePurpose/";
    if (purpose == Purpose::Sale) {
        EXPECT_NE(g.tap(choice + "Select/SaleButton"), "");
    } else {
        EXPECT_NE(g.tap(choice + "Select/RentButton"), "");
        EXPECT_NE(g.tap(choice + "Term/ConfirmButton"), "");
    }
    const bool saved = g.until([&] {
        if (g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty() || !backendHasHouse(g, houseID)) return false;
        if (purpose == Purpose::Sale) return true;
        for (const Json& r : storedRentals(g))
            if (r["houseId"] == houseID) return true;
        return false;
    });
    if (!saved) {
        ADD_FAILURE() << "the purchase of " << houseID << " was never saved\n" << g.errors();
        return b;
    }
    b.house = g.get(kPanel, "CurrentActiveHouses", "activeHouses")[0].get<std::string>();
    b.houseID = houseID;
    return b;
}

// With the workshop open, picks the row of `spec` and buys the first tier its popup offers;
// false, with the failure added, when a step is missing.
inline bool buyFirstTier(Game& g, int spec) {
    if (g.tap(kWorkshop + "/Specs/" + kSpecRows[spec] + "/Button").empty() ||
        !g.until([&] { return g.shown(kCanvas + "/FixUpgradePopup"); })) {
        ADD_FAILURE() << "no tiers for spec " << kSpecRows[spec];
        return false;
    }
    for (const char* tier : {"Standard", "Improved", "Highend"})
        if (g.shown(kTiers + tier) && !g.tap(kTiers + tier + "/Buy").empty()) return true;
    ADD_FAILURE() << "no tier of " << kSpecRows[spec] << " could be bought";
    return false;
}

// The game in the background for `seconds`, as a phone in a pocket, then a moment back.
inline void away(Game& g, double seconds) {
    g.ask({{"op", "pause"}});
    g.ask({{"op", "resume"}, {"away", seconds}});
    g.advance(1.5);
}

// Once the open house is up, takes the best offer from its banner, with `draws` as the next
// random draws (none scripted when empty); answers the offer's price (0 when none came).
inline int acceptBestOffer(Game& g, const Json& draws = Json::array()) {
    const std::string banner = kCanvas + "/OfferBanner";
    if (!g.until([&] { return g.shown(kCanvas + "/OpenHouse"); }, 0.25) ||
        !g.until([&] { return g.get(banner, "OfferHUD", "offerPrice").get<double>() > 0; }, 0.25)) {
        ADD_FAILURE() << "no offer on the open house";
        return 0;
    }
    g.advance(2);  // the banner's way in
    const int offer = static_cast<int>(g.get(banner, "OfferHUD", "offerPrice").get<double>());
    if (!draws.empty()) g.ask({{"op", "random"}, {"draws", draws}});
    EXPECT_EQ(g.tap(banner + "/AcceptButton"), banner + "/AcceptButton");
    return offer;
}

// "2026-12-23T08:50:26.629Z" as seconds since 1970.
inline double utcSeconds(const std::string& iso) {
    std::tm tm{};
    double fraction = 0;
    std::istringstream in(iso);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    if (in.peek() == '.') in >> fraction;
    return static_cast<double>(timegm(&tm)) + fraction;
}

// "9:31" as seconds.
inline int timerSeconds(const std::string& text) {
    std::smatch m;
    if (!std::regex_match(text, m, std::regex(R"((\d+):(\d\d))"))) return -1;
    return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

// A fresh data folder per test.
struct GameTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fs_e2e_" + std::to_string(::getpid()));
    fs::path data = dir / "data";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace e2e
