// The store of the real game through taps: a gem pack bought and confirmed in the store's own
// step shows its gems on screen and on the backend, gems are exchanged for cash, and a pack
// whose credit the backend could not take is credited at the next start.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_driver.hpp"
#include "engine/format.hpp"

using e2e::Game;
using StoreSession = e2e::GameTest;

namespace {

const std::string kStore = e2e::kCanvas + "/Store";
const std::string kGems = kStore + "/GemsScreen";
const std::string kCash = kStore + "/CashScreen";
const std::string kConfirm = kStore + "/PurchaseConfirm";
const std::string kGemLabel = e2e::kCanvas + "/TopBar/GemPanel/GemText";
const std::string kCashLabel = e2e::kCanvas + "/TopBar/CashPanel/CashText";

int wallet(Game& g, const char* field) { return g.get(e2e::kWallet, "PlayerDataWarehouse", field).get<int>(); }

// Asks the backend itself, through the game, so a check here does not rest on what the screen or
// the wallet object shows. A currency missing from the reply reads -1, which cannot pass for an
// empty balance of 0.
int backendBalance(Game& g, const char* code) {
    const auto reply = g.ask({{"op", "backend"}, {"operation", "FetchPlayerInventoryAndCurrencies"}, {"args", e2e::Json::object()}});
    return reply["reply"]["VirtualCurrency"].value(code, -1);
}

// Waits for the listing as well as for gameplay, then closes the offer, so the taps that follow
// start from the plain scene. ASSERT needs a function returning void, hence no result.
void openScene(Game& g) {
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(e2e::kListing); }, 0.25)) << g.errors();
    e2e::closeOffer(g);
}

// Taps the pack's buy button and confirms the store's question about it.
void buyPack(Game& g, int pack, const std::string& expectedItem) {
    ASSERT_NE(g.tap(e2e::kCanvas + "/TopBar/GetGems"), "");
    ASSERT_TRUE(g.shown(kGems));
    const std::string button = kGems + "/Packs/Pack" + std::to_string(pack) + "/Face/BuyButton";
    // Comparing the reply with the button's own path is stricter than checking that it is not
    // empty: a tap answered with another path fails here.
    ASSERT_EQ(g.tap(button), button);
    ASSERT_TRUE(g.until([&] { return g.shown(kConfirm); })) << "the store asks before it charges";
    EXPECT_EQ(g.get(kConfirm + "/Body/Item", "Text", "text"), expectedItem);
    ASSERT_EQ(g.tap(kConfirm + "/Body/ConfirmButton"), kConfirm + "/Body/ConfirmButton");
}

TEST_F(StoreSession, AGemPackAndAnExchangeThroughTaps) {
    Game g(data, dir / "first.txt");
    openScene(g);
    const int gems = wallet(g, "gems"), cash = wallet(g, "cash");

    buyPack(g, 1, "80 gems");
    ASSERT_TRUE(g.until([&] { return g.shown(kStore + "/GemsAddedPopup"); })) << g.errors();
    EXPECT_FALSE(g.shown(kGems));
    EXPECT_EQ(wallet(g, "gems"), gems + 80);
    EXPECT_EQ(g.get(kGemLabel, "Text", "text"), std::to_string(gems + 80));
    EXPECT_EQ(backendBalance(g, "GM"), gems + 80);
    ASSERT_NE(g.tap(kStore + "/GemsAddedPopup/Window/OkButton"), "");
    ASSERT_TRUE(g.until([&] { return !g.shown(kStore + "/GemsAddedPopup"); }));

    ASSERT_NE(g.tap(e2e::kCanvas + "/TopBar/GetCash"), "");
    ASSERT_TRUE(g.shown(kCash));
    const std::string exchange = kCash + "/Offers/Offer1/Face/BuyButton";
    ASSERT_EQ(g.tap(exchange), exchange);
    EXPECT_TRUE(g.shown(kStore + "/CashAddedPopup"));
    // Offer 1 trades 10 gems for 20000 cash: with the 80 just bought, gems + 80 - 10 leaves gems +
    // 70.
    EXPECT_EQ(wallet(g, "gems"), gems + 70);
    EXPECT_EQ(wallet(g, "cash"), cash + 20000);
    EXPECT_EQ(g.get(kCashLabel, "Text", "text"), eng::formatN0(cash + 20000));
    // The wallet is checked right after the tap, but the backend's cash gets time to catch up. The
    // gem balance below is read once, so it relies on this wait coming first.
    EXPECT_TRUE(g.until([&] { return backendBalance(g, "CH") == cash + 20000; }));
    EXPECT_EQ(backendBalance(g, "GM"), gems + 70);
    const auto shot = dir / "store.png";
    ASSERT_NE(g.tap(kStore + "/CashAddedPopup/Window/OkButton"), "");
    ASSERT_TRUE(g.until([&] { return !g.shown(kStore + "/CashAddedPopup"); }));
    ASSERT_NE(g.tap(e2e::kCanvas + "/TopBar/GetGems"), "");
    g.ask({{"op", "screenshot"}, {"file", shot.string()}});
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

TEST_F(StoreSession, APackTheBackendCouldNotCreditIsCreditedAtTheNextStart) {
    int gems = 0;
    {
        Game g(data, dir / "first.txt");
        openScene(g);
        gems = wallet(g, "gems");
        // Set before the purchase and good for up to 1000 calls, so retries within this session
        // would fail too and the credit is left for the next start.
        g.ask({{"op", "fault"}, {"operation", "RedeemPurchaseReceipt"}, {"error", 1123}, {"message", "down"}, {"times", 1000}});
        buyPack(g, 2, "450 gems");
        ASSERT_TRUE(g.until([&] { return g.shown(kStore + "/ErrorPopup"); })) << g.errors();
        // The unchanged balance pins the 450 gems seen later to the second start.
        EXPECT_EQ(backendBalance(g, "GM"), gems);
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }
    // Shares the data directory with the first game, which has quit by now; no fault is set in
    // this one.
    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && backendBalance(g, "GM") == gems + 450; }, 0.25)) << g.errors();
    EXPECT_TRUE(g.until([&] { return wallet(g, "gems") == gems + 450; }));
    // Null means the key holds no value: no credit is left pending for a further start.
    EXPECT_EQ(g.ask({{"op", "prefs"}, {"key", "pendingcredits"}})["value"], nullptr);
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

}  // namespace
