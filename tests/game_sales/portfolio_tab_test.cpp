/*
 * Checks the portfolio screen's two tabs and the profit it sends to the backend, in a running game
 * world. The fixture signs in by device and puts the Portfolio prefab, hidden, under a canvas. Its
 * helpers open or close the screen, tap a part by path and add rentals, and those that change the
 * screen or send input also run the frames that carry it out. One test follows the tabs through
 * taps and a reopening. The other counts statistic requests while the rentals' profit stays the
 * same or moves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/portfolio_rent_logic.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/portfolio_tab.hpp"
#include "game_profile/game_world.hpp"

namespace gametest {
namespace {

using game::PortfolioTab;

// The game's portfolio screen on a canvas, hidden until opened, beside a rental portfolio.
struct PortfolioScreen : GameWorld {
    explicit PortfolioScreen(const std::string& name) : GameWorld(name) {
        // Creating the link fails if something already stands at that path, so the folder has to
        // go first.
        std::filesystem::remove_all(dir / "assets");
        std::filesystem::create_directory_symlink(eng::defaultAssetsDir(), dir / "assets");
        eng::ui::EventSystem::install(world);
        signInByDevice();
        rentals = managers->AddComponent<game::PlayerRentHouseLogic>();
        eng::Object* canvas = world.createObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        screen = world.Instantiate(*world.prefab("Portfolio"), canvas);
        screen->name = "Portfolio";
        // Hidden before the next frame runs, so open() gives the screen its first frame as an
        // active object.
        screen->SetActive(false);
        world.frame(1.0 / 30);
    }
    PortfolioTab* tabs() const { return screen->GetComponent<PortfolioTab>(); }
    void open() {
        screen->SetActive(true);
        world.frame(1.0 / 30);
    }
    void close() {
        screen->SetActive(false);
        world.frame(1.0 / 30);
    }
    // Looks through the parents too, so a tab's content counts as not shown while the whole screen
    // is closed. The part must exist, since the result of the lookup is used without a check.
    bool shown(const char* part) const { return world.find(std::string("/Canvas/Portfolio/") + part)->activeInHierarchy(); }
    // Presses and releases at the centre of the part, a frame apart, and returns the path of the
    // object that took the click, or an empty string if none did.
    std::string tap(const std::string& part) {
        eng::Object* o = world.find("/Canvas/Portfolio/" + part);
        const eng::Vec2 c = eng::ui::worldRect(*o).center();
        auto* es = eng::ui::EventSystem::of(world);
        // Without this a tap that nothing takes would return the path of the tap before it.
        es->clearLastClick();
        world.input().queue({eng::PointerEvent::Down, 0, c});
        world.frame(1.0 / 30);
        world.input().queue({eng::PointerEvent::Up, 0, c});
        world.frame(1.0 / 30);
        eng::Object* hit = es->lastClick();
        return hit ? hit->path() : "";
    }
    // A house bought to rent that has cost `spent` so far, nothing earned yet.
    void rentOut(const std::string& id, int32_t spent, const std::string& address = "") {
        // The cost sits on the house object and the rental in the list; both carry the same id.
        auto* house = world.createObject("House " + id)->AddComponent<game::HouseBaseValueHolder>();
        house->houseID = id;
        house->spentNumber = spent;
        game::RentHouse rented;
        rented.houseId = id;
        rented.houseAddress = address;
        rentals->RentHouses.push_back(rented);
    }
    size_t statistics() const { return client.of("UpdatePlayerStatistics").size(); }

    game::PlayerRentHouseLogic* rentals;
    eng::Object* screen;
};

TEST(PortfolioTab, TheScreenOpensOnTheSoldTabAndEachTabButtonShowsItsContent) {
    PortfolioScreen s("portfolio-tabs");
    PortfolioTab* tabs = s.tabs();
    ASSERT_NE(tabs, nullptr);
    s.rentOut("hg1c1_000001", 90000, "12 Elm Street");
    s.open();
    struct Expect {
        bool sold;
        const char* label;
    };
    // One flag settles every expectation: the tab on show has a button that takes no tap and a
    // label in the disabled colour, and the other tab has the reverse.
    auto check = [&](const Expect& e) {
        EXPECT_EQ(s.shown("Sold"), e.sold) << e.label;
        EXPECT_EQ(s.shown("Renting"), !e.sold) << e.label;
        EXPECT_EQ(tabs->button_tabSold->interactable, !e.sold) << e.label;
        EXPECT_EQ(tabs->button_tabRenting->interactable, e.sold) << e.label;
        EXPECT_EQ(tabs->text_buttonSold->color, e.sold ? tabs->color_textDisable : tabs->color_textEnable) << e.label;
        EXPECT_EQ(tabs->text_buttonRent->color, e.sold ? tabs->color_textEnable : tabs->color_textDisable) << e.label;
    };
    check({true, "opened"});
    // If the two colours were equal, the label checks above would pass whichever tab was showing.
    EXPECT_NE(tabs->color_textEnable, tabs->color_textDisable);

    // The current tab's button takes no tap; the other one switches.
    EXPECT_EQ(s.tap("Tabs/SoldTab"), "");
    check({true, "sold tapped again"});
    EXPECT_EQ(s.tap("Tabs/RentingTab"), "/Canvas/Portfolio/Tabs/RentingTab");
    check({false, "renting"});
    // The renting tab fills its rows from the rental records as it opens.
    const auto rows = s.world.find("/Canvas/Portfolio/Renting/Scroll/Entries")
                          ->GetComponentsInChildren<game::PortfolioRentLogic_UI>(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->text_address->text, "12 Elm Street");
    EXPECT_EQ(s.tap("Tabs/SoldTab"), "/Canvas/Portfolio/Tabs/SoldTab");
    check({true, "sold"});

    // Leaving on the renting tab still reopens on the sold one.
    s.tap("Tabs/RentingTab");
    s.close();
    s.open();
    check({true, "reopened"});
}

TEST(PortfolioTab, TheProfitIsPushedAgainOnlyWhenTheRentalsProfitChanged) {
    PortfolioScreen s("portfolio-tab-profit");
    auto* portfolio = s.screen->GetComponent<game::PortfolioLogic>();
    // Set directly, without a sale, so the later push has a known amount to add the rental to.
    portfolio->totalProfit = 20000;

    s.open();  // no rentals: nothing moved since the last push
    // Gives a push that should not happen the time to reach the client before the count is read.
    s.runFor(0.5);
    EXPECT_EQ(s.statistics(), 0u);
    EXPECT_TRUE(s.logged("doesn't need to updated"));

    s.close();
    s.rentOut("h1", 50000);
    s.open();
    ASSERT_TRUE(s.runUntil([&] { return s.statistics() == 2; }));
    const auto stats = s.client.of("UpdatePlayerStatistics");
    // The statistic is the sales profit plus the rental's: 20,000 - 50,000 = -30,000.
    EXPECT_EQ(stats[0].args, (plat::Json{{"statisticName", "Profit"}, {"statisticValue", 20000 - 50000}}));
    EXPECT_EQ(stats[1].args, (plat::Json{{"statisticName", "SoldHouses"}, {"statisticValue", 1}}));
    // The rental part of the last push is kept by itself, so the next opening finds -50,000 on
    // both sides and sends nothing.
    EXPECT_EQ(s.tabs()->oldRentProfitValue, -50000);

    // The same rentals again: nothing new to push.
    s.close();
    // The first opening logged the same message, which would satisfy the last check without a new
    // one.
    eng::Log::clear();
    s.open();
    s.runFor(0.5);
    EXPECT_EQ(s.statistics(), 2u);
    EXPECT_TRUE(s.logged("doesn't need to updated"));
}

}  // namespace
}  // namespace gametest
