// A buyer's offer on a house bought to rent: it reads as rent, and accepting it makes the
// buyer the tenant instead of selling the house.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/rental/player_rent_house_logic.hpp"
#include "game_sales/sale_scene.hpp"

namespace rental_test {
namespace {

using namespace game;

TEST(TenantOffer, ReadsAsTheRentAndAcceptingItLetsTheHouseWithoutASale) {
    sales_test::SaleScene s("tenant-accept");
    // A known amount, so that the check after accepting shows whether a price was paid out.
    s.g.wallet->cash = 1000;
    PlayerRentHouseLogic& rentals = *s.rentals;
    rentals.monthInSeconds = 1000;
    rentals.timeInterval = 1;
    rentals.minMonthToProcEmergencyEvent = 2;
    rentals.maxMonthToProcEmergencyEvent = 6;
    rentals.monthToFixEmergency = rentals.monthToChangePropertyValue = 2;
    rentals.time = 1798675200;
    // Term 2 at a price of 200,000. The record must exist before the offer comes, because it is
    // what makes the offer read as rent.
    s.rentals->AddRentHouse("hg3c1_100001", 2, 200000, "3", "2", "1,250", "12 Elm Street", true);
    s.banner->offerPriceText = s.label(&s.banner->object(), "Price");
    eng::Object* income = s.hidden(s.canvas, "IncomeProperty");
    // Accepting is expected to open this screen, so the cards get it before the open house is
    // switched on.
    for (auto& card : s.openHouse->OffersObjects) card->objectIncomeProperty = income;
    s.firstCard()->offerPriceText = s.label(&s.firstCard()->object(), "Price");
    HouseBaseValueHolder* h = s.house("hg3c1_100001", 200000, 250000, 300000);
    s.openHouseObject->SetActive(true);

    // 1,650 is 0.55 percent of 300,000, the offer converted to a monthly rent.
    ASSERT_TRUE(s.g.runUntil([&] { return s.banner->offerPriceText->text == "1,650"; }));
    EXPECT_EQ(s.firstCard()->offerPriceText->text, "1,650");
    s.g.settle();
    // Counted after settling, so that currency calls from the set-up are not taken for a payment
    // made by the acceptance.
    const size_t credits = s.g.client.of("AddUserCurrency").size();
    s.banner->AcceptOffer();

    EXPECT_TRUE(s.g.logged("This house is for rent"));
    const RentHouse* r = s.rentals->GetRentHouse("hg3c1_100001");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r->paymentPerMonth, 1650);
    // Two monthly payments wait for collection from the start: 2 x 1,650.
    EXPECT_EQ(r->collectPayment, 3300);
    // Term 2 means years: 2 x 12 months of 1,000 s each.
    EXPECT_EQ(r->rent_endTime - r->rent_startTime, 24 * 1000);
    EXPECT_EQ(s.g.wallet->cash, 1000);  // a tenant pays rent, not a price
    EXPECT_FALSE(s.openHouseObject->activeSelf());
    EXPECT_FALSE(s.firstCard()->object().activeSelf());
    EXPECT_TRUE(income->activeSelf());
    EXPECT_FALSE(h->startMainTimer);
    // The main timer is stopped as soon as the offer is accepted, while the sign is looked for
    // after some frames have run.
    s.g.runFor(0.2);
    EXPECT_TRUE(h->rentedSign->activeSelf());
    EXPECT_EQ(s.panel->activeHouses.size(), 1u);  // still in the game, as a rental
    s.g.settle();
    EXPECT_EQ(s.g.client.of("AddUserCurrency").size(), credits);
    EXPECT_EQ(nlohmann::json::parse(s.g.data()["renthouse"])["rentHouses"][0]["paymentPerMonth"], 1650);
}

// The rent is worked out first and then formatted, so the size of the rent decides the form: an
// offer of 1,500,000 gives 8,250 in full, while 200,000,000 gives 1,100,000 and reads 1.1M.
TEST(TenantOffer, TheBannerReadsLargeRentsInMillions) {
    const std::pair<float, const char*> cases[] = {
        {300000, "1,650"}, {1000, "5"}, {200000000, "1.1M"}, {1500000, "8,250"}};
    for (auto [offer, text] : cases) EXPECT_EQ(OfferHUD::RentPriceText(offer), text) << offer;
}

}  // namespace
}  // namespace rental_test
