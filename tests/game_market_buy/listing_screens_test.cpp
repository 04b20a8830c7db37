/*
 * Checks the screens that display houses: the sorting of the listing, the details screen with its
 * gauges, the value label of a rent house and the house screen's labels. The tests act through
 * button handlers and SetActive, then let simulated time pass with runFor, because sorting, gauge
 * filling, label refreshes and slides depend on it. Several checks sit just before and just after
 * a moment when something is due, so the lengths of the waits matter and add up within a test.
 */
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "game/market/house_listing_autosort.hpp"
#include "game/market/house_value_updater.hpp"
#include "market_scene.hpp"

namespace market_test {
namespace {

TEST(HouseListingAutosort, OpensCheapestFirstAndASecondLaterTakesInNewPrices) {
    ListingScene s("sort");
    // Closed before the sorter is added, so that the first sort comes from the opening below and
    // not from the setup.
    s.listing->SetActive(false);
    auto* sorter = s.listing->AddComponent<HouseListingAutosort>();
    sorter->houseListingRoot = s.entries;
    std::vector<HouseAttributesLogic*> made;
    for (int32_t price : {150000, 90000, 120000}) {
        // A copy of the inactive template must be activated by hand, since shownEntries skips
        // inactive children.
        eng::Object* o = s.w.Instantiate(s.templ->object(), s.entries);
        o->SetActive(true);
        made.push_back(o->GetComponent<HouseAttributesLogic>());
        made.back()->price = price;
    }
    auto prices = [&] {
        std::vector<int32_t> out;
        for (auto* e : s.shownEntries()) out.push_back(e->price);
        return out;
    };
    s.listing->SetActive(true);
    EXPECT_EQ(prices(), (std::vector<int32_t>{90000, 120000, 150000}));
    EXPECT_EQ(s.entries->child(0)->name, "EntryTemplate");  // hidden children stay in front

    // An entry priced while the listing is open moves at the second pass.
    made[1]->price = 200000;
    // 0.9 seconds is short of the second pass and the order stays stale; 0.2 more brings the total
    // to 1.1 and the pass has run.
    s.g.runFor(0.9);
    EXPECT_EQ(prices(), (std::vector<int32_t>{200000, 120000, 150000}));
    s.g.runFor(0.2);
    EXPECT_EQ(prices(), (std::vector<int32_t>{120000, 150000, 200000}));

    // Each opening sorts again.
    made[0]->price = 1;
    // Closing and reopening gives the new order without any time passing, so the first pass
    // happens on opening itself.
    s.listing->SetActive(false);
    s.listing->SetActive(true);
    EXPECT_EQ(prices(), (std::vector<int32_t>{1, 120000, 200000}));
}

TEST(HouseDetails, ShowsTheEntryAndFillsItsGaugesAsItOpens) {
    ListingScene s("details");
    s.pictureFor("hg3c2");
    s.prediction->predictedValuesBuffer = {"hg3c2"};
    s.g.random.script({0, 104233, 50, 41, 77, 10, 64, 30, 3, 2, 1250});
    s.gc->GenerateHouse(true, "", -1);
    auto* entry = s.gc->temp->GetComponent<HouseAttributesLogic>();
    // Opening must replace this with the entry's 50, or the gauge would show the earlier house.
    s.detailsLogic->D_paintValue = 99;  // left from an earlier opening

    entry->HouseDetailsButton();
    ASSERT_TRUE(s.details->activeSelf());
    EXPECT_EQ(s.detailsLogic->D_houseImage->sprite.name, "hg3c2");
    EXPECT_EQ(s.detailsLogic->D_housePrice->text, "122,925");
    EXPECT_EQ(s.detailsLogic->D_bedroomsCount->text, "3bd");
    EXPECT_EQ(s.detailsLogic->D_BathroomsCount->text, "2ba");
    EXPECT_EQ(s.detailsLogic->D_houseSpace->text, "1,250 sqft");
    EXPECT_TRUE(s.detailsLogic->D_houseStyleOneStory->activeSelf());
    EXPECT_FALSE(s.detailsLogic->D_houseStyleTwoStories->activeSelf());
    EXPECT_FALSE(s.detailsLogic->D_foreclosureBanner->activeSelf());
    EXPECT_FALSE(s.detailsLogic->D_shortsaleBanner->activeSelf());
    EXPECT_EQ(s.detailsLogic->D_price, 122925);
    EXPECT_EQ(s.detailsLogic->D_houseID, entry->houseID);
    EXPECT_EQ(s.detailsLogic->D_paintValue, 50);

    // Grades and targets are read before any time has passed, so they are set on opening. A target
    // is the spec divided by 100, so 77 gives 0.77.
    const char* grades[] = {"S", "S", "H", "D", "I", "S"};
    const float targets[] = {0.50f, 0.41f, 0.77f, 0.10f, 0.64f, 0.30f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.gauges[i]->status->text, grades[i]) << i;
        EXPECT_FLOAT_EQ(s.gauges[i]->fillerConvertedValue, targets[i]) << i;
    }
    // The bars start empty and move towards their targets over time; after a second each must be
    // within 0.04.
    s.g.runFor(1.0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s.gauges[i]->filler->fillAmount, targets[i], 0.04f) << i;

    // Buying from the details screen buys the entry shown.
    s.g.wallet->cash = 200000;
    s.detailsLogic->BuyHouseButton();
    EXPECT_EQ(s.purposeLogic->currentHouseId, entry->houseID);
    // BuyHouseButton only carries the house over to the purpose screen; the money is taken once a
    // purpose is chosen.
    s.sale->Press();
    EXPECT_EQ(s.g.wallet->cash, 200000 - 122925);
}

TEST(HouseValueUpdater, ARentHouseValueRefreshesAtMostEveryTwoSecondsAndOnlyWhenChanged) {
    MarketScene s("rent-value");
    HouseBaseValueHolder* h = s.addHouse("hg3c2_100001", 100000);
    eng::Object* o = s.w.createObject("RentValue", s.canvas);
    auto* label = o->AddComponent<eng::Text>();
    auto* updater = o->AddComponent<HouseValueUpdater>();
    updater->text_houseValue = label;
    s.g.runFor(0.1);
    EXPECT_EQ(label->text, "");  // not a rent house
    RentHouse rented;
    rented.houseId = "hg3c2_100001";
    rented.status = RentHouseStatus::IS_RENTED;
    // Matched to the house by ID; until a rental record exists the label stays empty.
    s.rentals->RentHouses.push_back(rented);
    s.g.runFor(2.1);
    EXPECT_EQ(label->text, "100,000");
    // The value and the label are both changed, so the label tells whether the updater has
    // written: after 0.5 seconds it has not, and after 2.1 in total it has.
    h->valueNumber = 120000;
    label->text = "changed elsewhere";
    s.g.runFor(0.5);
    EXPECT_EQ(label->text, "changed elsewhere");  // not yet due
    s.g.runFor(1.6);
    EXPECT_EQ(label->text, "120,000");
    label->text = "changed elsewhere";
    // A full period passes again, but the value is still 120,000, so the text put in by the test
    // survives.
    s.g.runFor(2.1);
    EXPECT_EQ(label->text, "changed elsewhere");  // same value: left alone
}

// The house screen names the house shown: its address, its place among the houses in
// progress and its purpose, through purchases, moves and a sale.
TEST(HouseScreenLabels, FollowTheCurrentHouseThroughPurchasesMovesAndSales) {
    ListingScene s("house-labels");
    eng::Object* panelObject = &s.panel->object();
    s.panel->houseAddressText = s.label(panelObject, "Address");
    s.panel->housePlaceText = s.label(panelObject, "Place");
    s.panel->housePurposeText = s.label(panelObject, "Purpose");
    const std::vector<std::string> keys{"hg1c1", "hg1c2", "hg1c3", "hg1c4"};
    for (const auto& k : keys) s.pictureFor(k);
    s.prediction->predictedValuesBuffer = keys;
    s.tuning->numberOfHousesToPredict = 4;
    s.gc->addressPool = {"12 Elm Street", "4 Oak Lane", "301 Birch Road", "77 Maple Avenue", "9 Cedar Court"};
    s.g.wallet->cash = 10000000;
    s.gc->BeginGameScene();

    std::vector<std::string> addresses;
    for (int i = 0; i < 3; ++i) {
        // Fetched again on each pass, because every purchase changes the listing.
        HouseAttributesLogic* e = s.shownEntries().at(0);
        addresses.push_back(e->houseAddress->text);
        e->BuyHouseButton();
        s.sale->Press();
        // Gives the slide to the new house time to finish before the labels are read.
        s.g.runFor(1.0);
        SCOPED_TRACE("bought " + std::to_string(i + 1));
        EXPECT_EQ(s.panel->houseAddressText->text, addresses.back());
        EXPECT_EQ(s.panel->housePlaceText->text, std::to_string(i + 1) + " / " + std::to_string(i + 1));
        EXPECT_EQ(s.panel->housePurposeText->text, "FOR SALE");
    }

    s.gc->PreviousButton();
    s.g.runFor(1.0);
    EXPECT_EQ(s.panel->houseAddressText->text, addresses[1]);
    EXPECT_EQ(s.panel->housePlaceText->text, "2 / 3");
    // A rental record alone changes the purpose to rent, even while nobody is renting the house.
    RentHouse vacant;
    vacant.houseId = s.currentID();
    vacant.status = RentHouseStatus::FREE;
    s.rentals->RentHouses.push_back(vacant);
    s.g.runFor(0.1);
    EXPECT_EQ(s.panel->housePurposeText->text, "FOR RENT");

    // Sold: shown as such, then the view moves on and the count drops.
    s.gc->RemoveHouse(s.currentID(), 150000);
    s.g.runFor(0.1);
    EXPECT_EQ(s.panel->housePurposeText->text, "SOLD");
    // The sold house stays in view for a while; the wait covers that and the move to the house
    // before it.
    s.g.runFor(2.5);
    EXPECT_EQ(s.panel->houseAddressText->text, addresses[0]);
    EXPECT_EQ(s.panel->housePlaceText->text, "1 / 2");
    EXPECT_EQ(s.panel->housePurposeText->text, "FOR SALE");
    s.gc->NextButton();
    s.g.runFor(1.0);
    EXPECT_EQ(s.panel->houseAddressText->text, addresses[2]);
    EXPECT_EQ(s.panel->housePlaceText->text, "2 / 2");
}

}  // namespace
}  // namespace market_test
