// A new player's rental in the real game: bought for rent, leased to the best tenant, then
// looked after on the income property screen and its detail panel through taps, with a
// picture of each.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/game_driver.hpp"
#include "engine/format.hpp"

using e2e::Game;
using e2e::Json;
namespace fs = std::filesystem;

namespace {

using e2e::kCanvas;
const std::string kIncome = kCanvas + "/IncomeProperty";
const std::string kDetail = kCanvas + "/RentalDetail";

// The size a PNG says it has, or 0x0 when the file is not one.
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b(24);
    if (!in.read(reinterpret_cast<char*>(b.data()), 24) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
    auto at = [&](int i) { return (b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]; };
    return {at(16), at(20)};
}

using RentalScreensSession = e2e::GameTest;

TEST_F(RentalScreensSession, ALeasedHouseIsCollectedFromItsRowAndShownInItsDetailPanel) {
    std::string id;
    int rent = 0;
    {
        Game g(data, dir / "first.txt");
        const e2e::Bought bought = e2e::buyFirstListing(g, e2e::Purpose::Rent);
        ASSERT_FALSE(bought.house.empty());
        id = bought.houseID;
        // The deadline passes while the game is away; the best tenant's offer accepted starts
        // the lease with two months' rent to collect.
        g.advance(1);
        e2e::away(g, g.get(bought.house, "HouseBaseValueHolder", "mainTimer").get<double>() + 5);
        rent = static_cast<int>(static_cast<float>(e2e::acceptBestOffer(g)) * 0.55f * 0.01f);
        ASSERT_GT(rent, 0);
        ASSERT_TRUE(g.until([&] {
            const Json stored = e2e::storedRentals(g);
            return stored.size() == 1 && stored[0]["status"] == 0;
        })) << "the lease never reached the backend";
        EXPECT_EQ(g.quit(), 0);
    }
    // The badge counts the rentals loaded at the start.
    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(kCanvas + "/BottomPanel/IncomeButton/Badge/Dot"); }, 0.25, 40));
    ASSERT_TRUE(g.closeAdvert());  // every start after the first shows one
    e2e::closeOffer(g);
    EXPECT_EQ(g.get(kCanvas + "/BottomPanel/IncomeButton/Badge/Dot/Count", "Text", "text"), "1");
    // The rentals open by themselves when rent already waits as they load; else from their button.
    if (!g.shown(kIncome)) {
        ASSERT_NE(g.tap(kCanvas + "/BottomPanel/IncomeButton"), "");
    }
    g.advance(0.5);
    const std::vector<std::string> rows = g.find("IncomePropertyScreen_HouseUI");
    ASSERT_EQ(rows.size(), 1u);
    const std::string row = rows[0];
    EXPECT_EQ(g.get(row, "IncomePropertyScreen_HouseUI", "houseId"), id);
    EXPECT_TRUE(g.shown(row + "/Card/CollectButton"));
    EXPECT_TRUE(g.shown(row + "/Card/BreakLeaseButton"));
    const fs::path screen = dir / "income.png";
    g.ask({{"op", "screenshot"}, {"file", screen.string()}});
    EXPECT_GT(pngSize(screen).first, 0);

    const int cash = g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int>();
    ASSERT_NE(g.tap(row + "/Card/CollectButton"), "");
    EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int>(), cash + 2 * rent);
    EXPECT_FALSE(g.shown(row + "/Card/CollectButton"));
    ASSERT_TRUE(g.closeAdvert());  // collecting rent shows one
    g.advance(2.5);
    EXPECT_FALSE(g.shown(kCanvas + "/BottomPanel/IncomeButton/Badge/Dot"));

    ASSERT_NE(g.tap(row + "/Card/DetailsButton"), "");
    g.advance(0.5);
    ASSERT_TRUE(g.shown(kDetail));
    EXPECT_EQ(g.get(kDetail + "/Lease/Term", "Text", "text"), "1 Year(s)");
    EXPECT_EQ(g.get(kDetail + "/Figures/Earned", "Text", "text"), eng::formatN0(2 * rent));
    const fs::path panel = dir / "detail.png";
    g.ask({{"op", "screenshot"}, {"file", panel.string()}});
    EXPECT_GT(pngSize(panel).first, 0);
    if (const char* keep = std::getenv("FLIPSTEAD_KEEP_SHOTS")) {
        fs::copy_file(screen, fs::path(keep) / "income.png", fs::copy_options::overwrite_existing);
        fs::copy_file(panel, fs::path(keep) / "detail.png", fs::copy_options::overwrite_existing);
    }
    ASSERT_NE(g.tap(kDetail + "/Header/BackButton"), "");
    g.advance(0.5);
    EXPECT_FALSE(g.shown(kDetail));
    EXPECT_EQ(g.quit(), 0);
}

}  // namespace
