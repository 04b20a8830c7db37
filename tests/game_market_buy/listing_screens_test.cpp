#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "game/market/house_listing_autosort.hpp"
#include "game/market/house_value_updater.hpp"
#include "market_scene.hpp"

namespace market_test {
namespace {

TEST(HouseListingAutosort, ASecondAfterOpeningTheListingIsCheapestFirst) {
    ListingScene s("sort");
    s.listing->SetActive(false);
    auto* sorter = s.listing->AddComponent<HouseListingAutosort>();
    sorter->houseListingRoot = s.entries;
    std::vector<HouseAttributesLogic*> made;
    for (int32_t price : {150000, 90000, 120000}) {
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
    s.g.runFor(0.9);
    EXPECT_EQ(prices(), (std::vector<int32_t>{150000, 90000, 120000}));
    s.g.runFor(0.2);
    EXPECT_EQ(prices(), (std::vector<int32_t>{90000, 120000, 150000}));
    EXPECT_EQ(s.entries->child(0)->name, "EntryTemplate");  // hidden children stay in front

    // Each opening sorts again.
    made[0]->price = 1;
    s.listing->SetActive(false);
    s.listing->SetActive(true);
    s.g.runFor(1.1);
    EXPECT_EQ(prices(), (std::vector<int32_t>{1, 90000, 120000}));
}

TEST(HouseDetails, ShowsTheEntryAndFillsItsGaugesAsItOpens) {
    ListingScene s("details");
    s.pictureFor("hg3c2");
    s.prediction->predictedValuesBuffer = {"hg3c2"};
    s.g.random.script({0, 104233, 50, 41, 77, 10, 64, 30, 3, 2, 1250});
    s.gc->GenerateHouse(true, "", -1);
    auto* entry = s.gc->temp->GetComponent<HouseAttributesLogic>();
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

    const char* grades[] = {"S", "S", "H", "D", "I", "S"};
    const float targets[] = {0.50f, 0.41f, 0.77f, 0.10f, 0.64f, 0.30f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.gauges[i]->status->text, grades[i]) << i;
        EXPECT_FLOAT_EQ(s.gauges[i]->fillerConvertedValue, targets[i]) << i;
    }
    s.g.runFor(1.0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s.gauges[i]->filler->fillAmount, targets[i], 0.04f) << i;

    // Buying from the details screen buys the entry shown.
    s.g.wallet->cash = 200000;
    s.detailsLogic->BuyHouseButton();
    EXPECT_EQ(s.g.wallet->cash, 200000 - 122925);
    EXPECT_EQ(s.purposeLogic->currentHouseId, entry->houseID);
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
    s.rentals->rentHouses.push_back(RentHouse{"hg3c2_100001", RentHouseStatus::IS_RENTED});
    s.g.runFor(2.1);
    EXPECT_EQ(label->text, "100,000");
    h->valueNumber = 120000;
    label->text = "changed elsewhere";
    s.g.runFor(0.5);
    EXPECT_EQ(label->text, "changed elsewhere");  // not yet due
    s.g.runFor(1.6);
    EXPECT_EQ(label->text, "120,000");
    label->text = "changed elsewhere";
    s.g.runFor(2.1);
    EXPECT_EQ(label->text, "changed elsewhere");  // same value: left alone
}

}  // namespace
}  // namespace market_test
