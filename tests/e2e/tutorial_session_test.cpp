// A new player follows the tutorial in the real game by tapping what each pointer points at,
// from the first listing to the first sale: every box shows with its arrow over the control it
// names (a picture of each), each step once, and the backend records the finished tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_driver.hpp"

using e2e::Game;
using e2e::Json;
using e2e::kCanvas;
using TutorialSession = e2e::GameTest;

namespace {

const std::string kTut = kCanvas + "/Tutorial/";
const char* const kElements[] = {"ListingBox", "ListingArrow", "OpenHouseBox", "OpenHouseArrow", "BuyersNote",
                                 "CrewBox",    "CrewArrow",    "ManagersNote", "ManagerArrow",   "WorkshopBox",
                                 "WorkshopArrow", "WorkBox",   "WorkArrow",    "DelayBox",       "DelayArrow"};

// The listing's pair sits on the listing, the others over the whole game.
std::string element(const std::string& name) {
    return name.rfind("Listing", 0) == 0 ? kCanvas + "/Listing/" + name : kTut + name;
}

struct Tutee {
    Game& g;
    std::filesystem::path shots;
    int step = 0;

    std::vector<std::string> shownElements() {
        std::vector<std::string> out;
        for (const char* e : kElements)
            if (g.shown(element(e))) out.push_back(e);
        return out;
    }
    Json rect(const std::string& path) { return g.ask({{"op", "rect"}, {"path", path}}); }
    bool overlaps(const std::string& a, const std::string& b) {
        const Json r = rect(a), s = rect(b);
        auto f = [](const Json& j, const char* k) { return j.value(k, 0.0); };
        return f(r, "x") < f(s, "x") + f(s, "w") && f(s, "x") < f(r, "x") + f(r, "w") &&
               f(r, "y") < f(s, "y") + f(s, "h") && f(s, "y") < f(r, "y") + f(r, "h");
    }
    // The step on screen alone, its arrow over `control`; a picture of it; then the tap the
    // arrow asks for.
    void follow(const std::string& box, const std::string& arrow, const std::string& control) {
        ASSERT_TRUE(g.until([&] { return g.shown(element(box)); })) << box << "\n" << g.errors();
        g.advance(0.5);  // in, and the control's own way in
        std::vector<std::string> now = shownElements();
        EXPECT_NE(std::find(now.begin(), now.end(), box), now.end());
        if (!arrow.empty()) {
            EXPECT_EQ(now.size(), 2u) << box;
            EXPECT_TRUE(g.shown(element(arrow))) << arrow;
            EXPECT_TRUE(overlaps(element(arrow), control)) << arrow << " misses " << control;
        } else {
            EXPECT_EQ(now.size(), 1u) << box;
        }
        const std::filesystem::path shot = shots / ("step" + std::to_string(++step) + ".png");
        g.ask({{"op", "screenshot"}, {"file", shot.string()}});
        EXPECT_GT(std::filesystem::file_size(shot), 1000u) << shot;
        EXPECT_NE(g.tap(control), "") << control;
        g.advance(0.2);
    }
};

TEST_F(TutorialSession, ANewPlayerFollowsEveryPointerToTheFirstSaleAndTheBackendKeepsItFinished) {
    Game g(data, dir / "first.txt", {}, true);
    Tutee t{g, dir};
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(e2e::kListing); }, 0.25));
    e2e::closeOffer(g);
    const std::string entry = g.find("HouseAttributesLogic").front();
    t.follow("ListingBox", "ListingArrow", entry + "/Card/BuyButton");
    EXPECT_FALSE(g.shown(e2e::kListing + "/Header/BackButton")) << "the way back waits for a choice";
    ASSERT_TRUE(g.until([&] { return g.shown(e2e::kPurpose); }));
    EXPECT_TRUE(g.until([&] { return t.shownElements().empty(); })) << "followed, the pointer leaves the purpose popup clear";
    ASSERT_NE(g.tap(e2e::kPurpose + "/HousePurpose/Select/SaleButton"), "");

    t.follow("OpenHouseBox", "OpenHouseArrow", kCanvas + "/OpenHouseButton");
    ASSERT_TRUE(g.shown(kCanvas + "/OpenHouse"));
    t.follow("BuyersNote", "", kTut + "BuyersNote");
    ASSERT_TRUE(g.until([&] { return !g.shown(kTut + "BuyersNote"); }));
    ASSERT_NE(g.tap(kCanvas + "/OpenHouse/Header/CloseButton"), "");

    t.follow("WorkshopBox", "WorkshopArrow", kCanvas + "/WorkshopButton");
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/Workshop"); }));
    EXPECT_TRUE(g.until([&] { return t.shownElements().empty(); })) << "followed, the pointer fades away";
    // Any job the house still needs.
    std::string row;
    for (const char* spec : {"Paint", "Flooring", "Bathroom", "Kitchen", "Roof", "Curb"})
        if (row.empty() && !g.shown(kCanvas + "/Workshop/Specs/" + spec + "/Max")) row = spec;
    ASSERT_NE(g.tap(kCanvas + "/Workshop/Specs/" + row + "/Button"), "");
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/FixUpgradePopup"); }));
    const std::string tiers = kCanvas + "/FixUpgradePopup/Window/Tiers/";
    bool bought = false;
    for (const char* tier : {"Standard", "Improved", "Highend"})
        if (!bought && g.shown(tiers + tier)) bought = !g.tap(tiers + tier + "/Buy").empty();
    ASSERT_TRUE(bought);

    ASSERT_TRUE(g.until([&] { return !g.find("WrokerManagerHUD").empty(); }));
    t.follow("WorkBox", "WorkArrow", g.find("WrokerManagerHUD").front());
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/FinishTaskNow"); }));
    ASSERT_NE(g.tap(kCanvas + "/FinishTaskNow/Window/NoButton"), "");  // the gems wait

    t.follow("CrewBox", "CrewArrow", kCanvas + "/CrewButton");
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/Crew/Managers"); })) << "opened on its managers";
    t.follow("ManagersNote", "", kTut + "ManagersNote/Box");
    const std::string hire = kCanvas + "/Crew/Managers/ProjectManager/Face/HireButton";
    t.follow("ManagerArrow", "", hire);
    ASSERT_TRUE(g.until([&] { return !g.shown(kCanvas + "/Crew"); })) << "hired, the crew screen closes";

    // A rain delay strikes the work (the roll's draws given).
    g.ask({{"op", "random"}, {"draws", {0, 1, 0, 60}}});
    g.ask({{"op", "call"}, {"path", "/Gameplay/GameController"}, {"component", "GameController"},
           {"method", "HeavyRainParticle"}, {"args", Json::array()}});
    const std::string announcement = kCanvas + "/DelayPopup";
    ASSERT_TRUE(g.until([&] { return g.shown(announcement); })) << g.errors();
    EXPECT_NE(g.get(announcement + "/Window/Message", "Text", "text").get<std::string>().find("due to the rain."),
              std::string::npos);
    ASSERT_NE(g.tap(announcement + "/Window/OkButton"), "");
    t.follow("DelayBox", "DelayArrow", kCanvas + "/DelayButton");
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/StopDelayPopup"); }));
    EXPECT_TRUE(g.until([&] { return t.shownElements().empty(); }));

    // Seven steps done: the backend has the tutorial finished.
    EXPECT_TRUE(g.get(e2e::kWallet, "PlayerDataWarehouse", "isTutorialFinished").get<bool>());
    ASSERT_TRUE(g.until([&] { return e2e::backendData(g).value("tutfinished", Json::object()).value("Value", "") == "true"; }));
    ASSERT_NE(g.tap(kCanvas + "/StopDelayPopup/CloseButton"), "");

    // On to the sale: the deadline runs out, and the best offer is taken from the banner.
    const std::string openHouse = kCanvas + "/OpenHouse";
    ASSERT_TRUE(g.until([&] {
        if (g.shown(kCanvas + "/AddTimePopup")) g.tap(kCanvas + "/AddTimePopup/Window/NoButton");
        return g.shown(openHouse);
    }, 5, 90));
    g.advance(3);
    EXPECT_TRUE(t.shownElements().empty()) << "no step shows twice";
    ASSERT_NE(g.tap(kCanvas + "/OfferBanner/AcceptButton"), "");
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/Portfolio"); }));
    EXPECT_TRUE(t.shownElements().empty());
    EXPECT_EQ(g.quit(), 0) << g.errors();

    // The next start shows none of it again.
    Game again(data, dir / "second.txt", {}, true);
    ASSERT_TRUE(again.until([&] { return again.inGameplay(); }, 0.25));
    again.advance(5);
    Tutee later{again, dir};
    EXPECT_TRUE(later.shownElements().empty());
    EXPECT_EQ(again.quit(), 0) << again.errors();
}

}  // namespace
