/*
 * Follows a sale from the accepted offer to the stored portfolio. Accepting pays the local wallet
 * at once and marks the sale as pending in the preferences; the record, the gem bonus, the advert
 * and the statistics come after the backend has credited the cash. Each test builds a SaleScene,
 * sets the wallet with startAs, adds houses, and accepts once the banner shows the expected offer.
 * The later tests make single backend calls fail, to see what stays in place and what is made up
 * for afterwards.
 */
#include <gtest/gtest.h>

#include "game/services/ads_m.hpp"
#include "game_sales/sale_scene.hpp"
#include "platform/ads/ad_networks.hpp"

namespace sales_test {
namespace {

constexpr int32_t kStartCash = 250000;  // what the backend gives a new player
constexpr int32_t kStartGems = 50;

// Sets the wallet directly. Cash and gems equal the backend's starting balances, so after a sale
// the same sum can be expected of the wallet and of the backend. The level varies because the gem
// bonus depends on it.
void startAs(SaleScene& s, int32_t level) {
    s.g.wallet->cash = kStartCash;
    s.g.wallet->gems = kStartGems;
    s.g.wallet->level = level;
}

// The banner takes the best card once the current house's offers are shown.
void waitForBanner(SaleScene& s, int32_t offer) {
    // Houses share the first card, so the card alone could still be showing the previous house.
    // The house id and the price have to match as well. A failed ASSERT leaves just this helper,
    // and the calling test goes on with the failure recorded.
    ASSERT_TRUE(s.g.runUntil([&] {
        const OfferAttributesLogic* shown = s.banner->referncedObject.get();
        return shown == s.firstCard() && shown->houseId == s.panel->houseID && shown->offerPrice() == offer;
    }));
    s.g.settle();
}

void acceptThroughBanner(SaleScene& s, int32_t offer) {
    waitForBanner(s, offer);
    s.banner->AcceptOffer();
}

TEST(AcceptingASale, PaysAtOnceThenRecordsTheSaleAndTakesTheHouseOutOnceTheBackendCredited) {
    SaleScene s("sale-whole");
    startAs(s, 5);
    HouseBaseValueHolder* h = s.house("hg3c1_100001", 200000, 250000, 300000);
    // Taken while the house is still in progress, to prove at the end that its record is gone.
    const std::string recordKey = h->StorageKey();
    s.openHouseObject->SetActive(true);
    eng::SetActiveSelf(s.openHouse->closeButton.get(), false);  // as the deadline opens it

    acceptThroughBanner(s, 300000);
    EXPECT_FALSE(s.openHouseObject->activeSelf());
    EXPECT_TRUE(s.openHouse->closeButton->activeSelf());
    EXPECT_FALSE(s.gc->canContinueTut);
    // The wallet already holds 250,000 + 300,000 = 550,000, while OfferComplete at 0 marks the
    // sale as pending and CurrentCash keeps the 250,000 from before it.
    EXPECT_EQ(s.g.wallet->cash, kStartCash + 300000);
    EXPECT_EQ(eng::Prefs::GetInt("OfferComplete", 1), 0);
    EXPECT_EQ(eng::Prefs::GetInt("CurrentCash", 0), kStartCash);
    EXPECT_EQ(eng::Prefs::GetInt("CurrentOffer", 0), 300000);
    EXPECT_TRUE(s.miniLoading->activeSelf());
    EXPECT_TRUE(s.filledRows().empty());  // nothing is recorded before the credit

    // OfferComplete was just seen at 0, so this really waits for the sale. With no stored value
    // the key reads as 1, so saleDone() is also true before a first sale.
    ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone(); }));
    EXPECT_FALSE(s.miniLoading->activeSelf());
    ASSERT_EQ(s.portfolio->address.size(), 1u);
    // Repairs are what was spent beyond the purchase: 250,000 - 200,000 = 50,000. The profit in
    // the row is the offer less everything spent, 300,000 - 250,000, which happens to be the same
    // amount.
    EXPECT_EQ(s.portfolio->repairs[0], 50000);
    ASSERT_EQ(s.filledRows().size(), 1u);
    EXPECT_EQ(s.filledRows()[0]->profitText->text, "50,000");
    // The only house stays on screen as sold; its record key gives way to the pin.
    EXPECT_TRUE(h->isSold);
    EXPECT_TRUE(s.panel->activeHouses.empty());
    EXPECT_EQ(s.g.wallet->level, 8);  // 550,000 in cash

    s.g.runFor(OfferAttributesLogic::kPortfolioDelay + 0.1);
    EXPECT_TRUE(s.portfolioObject->activeSelf());
    EXPECT_TRUE(s.portfolio->needToOpenHouseListing);

    // One request carries the profit and one the number of sold houses; the statistics are read
    // back once both have gone out and settled.
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.client.of("UpdatePlayerStatistics").size() == 2; }));
    s.g.settle();
    EXPECT_EQ(s.statistic("Profit"), 50000);
    EXPECT_EQ(s.statistic("SoldHouses"), 1);
    EXPECT_EQ(s.g.balance("CH"), kStartCash + 300000);
    const auto data = s.g.data();
    EXPECT_FALSE(data.count(recordKey));
    EXPECT_TRUE(data.count("lasthouse"));
    EXPECT_EQ(data.at("level"), "8");
    EXPECT_EQ(plat::Json::parse(data.at("p"))["sellPrices"], (plat::Json{300000}));
}

TEST(AcceptingASale, TheGemBonusFollowsTheMarginTheLevelAndBoughtTime) {
    struct Case {
        const char* name;
        // The spent amount includes the 200,000 purchase, so 320,000 against an offer of 300,000
        // is a loss of 20,000.
        int32_t spent, offer, level;
        bool extraTime;
        int32_t gems;
        const char* profit;
    };
    // Bought time costs one gem in both pairs, 17 to 16 and 1 to 0. A sale at a loss or at no
    // profit earns none, and then the popup stays hidden too.
    const Case cases[] = {
        {"level 5", 250000, 300000, 5, false, 17, "50,000"},
        {"level 5, time bought", 250000, 300000, 5, true, 16, "50,000"},
        {"level 0", 250000, 300000, 0, false, 1, "50,000"},
        {"level 0, time bought", 250000, 300000, 0, true, 0, "50,000"},
        {"at a loss", 320000, 300000, 5, false, 0, "-20,000"},
        {"even", 300000, 300000, 5, false, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene, because the checks count on 50 starting gems and exactly
        // one filled row.
        SaleScene s("sale-bonus");
        startAs(s, c.level);
        HouseBaseValueHolder* h = s.house("hg3c1_100001", 200000, c.spent, c.offer);
        h->isExtraTimeAdded = c.extraTime;
        acceptThroughBanner(s, c.offer);
        ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone(); }));
        s.g.settle();

        EXPECT_EQ(s.g.wallet->gems, kStartGems + c.gems);
        EXPECT_EQ(s.g.balance("GM"), kStartGems + c.gems);
        EXPECT_EQ(s.gemsPopup->activeSelf(), c.gems > 0);
        if (c.gems > 0) {
            EXPECT_EQ(s.gemsValue->text, std::to_string(c.gems));
        }
        ASSERT_EQ(s.filledRows().size(), 1u);
        EXPECT_EQ(s.filledRows()[0]->profitText->text, c.profit);
        EXPECT_EQ(s.filledRows()[0]->profitText->color, PortfolioLogic::ProfitColor(c.offer - c.spent));
    }
}

TEST(AcceptingASale, TheSecondSaleAsksForARating) {
    SaleScene s("sale-rating");
    eng::Object* rateUs = s.hidden(s.canvas, "RateUs");
    s.gc->rateUsPopup = rateUs;
    startAs(s, 5);
    // The house added last becomes the current one, so the second house sells first, for 300,000,
    // and this one is left for the second sale.
    s.house("hg3c1_100001", 200000, 250000, 120000);
    s.house("hg3c2_100002", 100000, 150000, 300000);
    acceptThroughBanner(s, 300000);
    ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone(); }));
    EXPECT_FALSE(rateUs->activeSelf());
    // The second offer can be accepted only after the view has moved on to the remaining house.
    ASSERT_TRUE(s.g.runUntil([&] { return s.currentID() == "hg3c1_100001"; }));
    s.portfolioObject->SetActive(false);  // closed again, as the player leaves it
    acceptThroughBanner(s, 120000);
    ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone(); }));
    EXPECT_TRUE(rateUs->activeSelf());
}

TEST(AcceptingASale, ARefusedCreditLeavesTheHouseAndItsOffersForTheRecoveryToSettle) {
    SaleScene s("sale-refused");
    startAs(s, 5);
    HouseBaseValueHolder* h = s.house("hg3c1_100001", 200000, 250000, 300000);
    waitForBanner(s, 300000);
    // Added after the banner is ready and right before accepting, so that the sale's own credit is
    // the call that fails.
    s.g.backend.faults().add("AddUserCurrency", 1123, "service unavailable");
    s.banner->AcceptOffer();
    ASSERT_TRUE(s.g.runUntil([&] { return s.errorPopup->activeSelf(); }));
    s.g.settle();

    EXPECT_FALSE(s.miniLoading->activeSelf());
    EXPECT_EQ(eng::Prefs::GetInt("OfferComplete", 1), 0);
    // Wallet and backend now differ by the offer, 550,000 against 250,000. The pending mark stays
    // at 0, so the recovery can tell there is something to undo.
    EXPECT_EQ(s.g.wallet->cash, kStartCash + 300000);
    EXPECT_EQ(s.g.balance("CH"), kStartCash);
    EXPECT_FALSE(h->isSold);
    ASSERT_EQ(s.panel->activeHouses.size(), 1u);
    EXPECT_EQ(*h->OfferPrices, (std::vector<int32_t>{300000}));
    EXPECT_TRUE(s.portfolio->address.empty());
    EXPECT_TRUE(s.g.data().count(h->StorageKey()));
    EXPECT_EQ(s.g.client.of("UpdatePlayerStatistics").size(), 0u);

    // The next start takes the local credit back.
    s.g.wallet->DelayedCashCheck();
    EXPECT_EQ(s.g.wallet->cash, kStartCash);
    // Here saleDone() means that no sale is pending any more, not that the house was sold.
    EXPECT_TRUE(s.saleDone());
}

TEST(AcceptingASale, AFullScreenAdvertIsAskedForOnceTheSaleIsCreditedAndNotWhenItWasRefused) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "credited");
        SaleScene s(refused ? "sale-ad-refused" : "sale-ad");
        AdsM* ads = s.w.createObject("Ads")->AddComponent<AdsM>();
        ads->selectedAdNetwork = AdNetwork::banner;
        startAs(s, 5);
        s.house("hg3c1_100001", 200000, 250000, 300000);
        if (refused) s.g.backend.faults().add("AddUserCurrency", 1123, "service unavailable");
        acceptThroughBanner(s, 300000);
        const auto& networks = plat::AdNetworks::of(s.w);
        EXPECT_EQ(networks.count(plat::AdNetworks::Kind::Interstitial), 0);  // not before the credit
        // A refused sale leaves OfferComplete at 0, so the wait also has to end on the error
        // popup.
        ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone() || s.errorPopup->activeSelf(); }));
        s.g.settle();
        EXPECT_EQ(networks.count(plat::AdNetworks::Kind::Interstitial), refused ? 0 : 1);
    }
}

TEST(AcceptingASale, FailedStoresAndStatisticsLoseNoSale) {
    SaleScene s("sale-faults");
    startAs(s, 5);
    s.house("hg3c1_100001", 200000, 250000, 120000);
    const std::string secondKey = s.house("hg3c2_100002", 100000, 150000, 300000)->StorageKey();
    // Lets requests from setting up the houses finish, so that none of them uses up the
    // UpdateUserData fault added below.
    s.g.runFor(1.0);
    s.g.settle();

    // First sale: the portfolio's store fails, then the profit push of the second sale.
    waitForBanner(s, 300000);
    s.g.backend.faults().add("UpdateUserData", 1123, "service unavailable");
    s.banner->AcceptOffer();
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.mentioned("UpdatePortfolioFailed error: "); }));
    ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone(); }));
    // The failed store does not hold up the sale: the record stays in the local lists and its row
    // is filled.
    EXPECT_EQ(s.portfolio->sellPrices, (std::vector<int32_t>{300000}));
    EXPECT_EQ(s.filledRows().size(), 1u);

    // The view moves to the other house a second after the sale.
    ASSERT_TRUE(s.g.runUntil([&] { return s.panel->activeHouses.size() == 1 && s.currentID() == "hg3c1_100001"; }));
    waitForBanner(s, 120000);
    s.g.backend.faults().add("UpdatePlayerStatistics", 1123, "service unavailable");
    s.banner->AcceptOffer();
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.mentioned("UpdateStatisticsFailed error: "); }));
    ASSERT_TRUE(s.g.runUntil([&] { return s.saleDone(); }));
    s.g.settle();

    EXPECT_EQ(s.filledRows().size(), 2u);
    const auto stored = plat::Json::parse(s.g.data().at("p"));
    // The second store writes the full lists, so it also brings in the 300,000 sale whose own
    // store failed.
    EXPECT_EQ(stored["sellPrices"], (plat::Json{300000, 120000}));
    EXPECT_EQ(stored["address"].size(), 2u);
    EXPECT_FALSE(s.g.data().count(secondKey));
    EXPECT_EQ(s.g.client.of("UpdatePlayerStatistics").size(), 1u);  // the refused profit only
}

}  // namespace
}  // namespace sales_test
