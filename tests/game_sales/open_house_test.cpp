/*
 * Checks the open house from the making of buyers to the opening and closing of the screen. Buying
 * a house in the flip world creates its offers, and the tests compare the house record, the panel
 * and the four cards, which share lists rather than copy them. Other tests call GetStatus and
 * UpdateOffersValues directly to pin down request wording and short lists. The last two switch the
 * screen's object on and off and watch the house clocks, the rain hold and the cards.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/market/game_controller.hpp"
#include "game_flip/house_fixture.hpp"

namespace open_house_test {
namespace {

using namespace game;

class OpenHouse : public flip_test::HouseWorld {};

// Repeats the purchase with twelve fixed seeds, so the random draws vary from house to house but
// not from run to run.
TEST_F(OpenHouse, EveryBuyerHasItsOwnPictureTwoToFourDistinctRequestsAndAnOfferJustBelowTheValue) {
    tuning->freshHouseValueDecrease = 0;  // the value at purchase is the price
    std::set<size_t> counts;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // The generator has to be made current before buy(), since the buyers are drawn during the
        // purchase.
        eng::Random r{seed};
        eng::Random::setCurrent(&r);
        HouseBaseValueHolder* h = buy("house_" + std::to_string(seed), 200000);
        ASSERT_EQ(h->valueNumber, 200000);
        frames(20);  // the panel redraws the cards half a second after a switch
        ASSERT_EQ(h->OfferPrices->size(), 4u);
        ASSERT_EQ(h->BuyerRequests->size(), 4u);
        ASSERT_EQ(h->BuyerRequestsTexts->size(), 4u);
        ASSERT_EQ(h->buyersImagesNames->size(), 4u);
        // The panel and the record hold the very same lists.
        EXPECT_TRUE(panel->OfferPrices.sameAs(h->OfferPrices));

        // Names in a set drop repeats, so four left means no two buyers share a picture.
        std::set<std::string> pictures(h->buyersImagesNames->begin(), h->buyersImagesNames->end());
        EXPECT_EQ(pictures.size(), 4u) << seed;
        for (size_t b = 0; b < 4; ++b) {
            int32_t offer = (*h->OfferPrices)[b];
            // For a value of 200,000 the bounds are 95 and 99 percent of it.
            EXPECT_GE(offer, 190000) << seed;
            EXPECT_LE(offer, 198000) << seed;
            // Picture and name are kept in separate lists and must agree at each position.
            EXPECT_EQ((*h->BuyerImages)[b].name, (*h->buyersImagesNames)[b]);

            const BuyerRequestMap& requests = *(*h->BuyerRequests)[b];
            const std::vector<std::string>& texts = (*h->BuyerRequestsTexts)[b];
            ASSERT_EQ(texts.size(), 4u);
            size_t n = requests.size();
            // Collected over all houses and compared after the loop, where each of the three
            // possible counts must have turned up.
            counts.insert(n);
            EXPECT_GE(n, 2u);
            EXPECT_LE(n, 4u);
            // A new buyer has no request met yet, so each flag starts as true.
            for (const auto& [request, open] : requests) EXPECT_TRUE(open);
            // Texts in drawing order, the slots after the last request empty and distinct otherwise.
            std::set<std::string> filled;
            for (size_t i = 0; i < 4; ++i) {
                // With three requests, slots 0 to 2 hold text and slot 3 is empty.
                EXPECT_EQ(texts[i].empty(), i >= n) << seed << " " << b << " " << i;
                if (i < n) filled.insert(texts[i]);
            }
            EXPECT_EQ(filled.size(), n);

            // The card of the current house shows the same buyer and shares its requests.
            OfferAttributesLogic* card = openHouse->OffersObjects[b].get();
            EXPECT_EQ(card->offerPrice(), offer);
            EXPECT_TRUE(card->BuyerFixesUpgradesDic.sameAs((*h->BuyerRequests)[b]));
            EXPECT_EQ(card->buyerPicture.name, (*h->buyersImagesNames)[b]);
        }
        // The pictures are all back for the next house.
        EXPECT_EQ(openHouse->BuyersImagesClone.size(), openHouse->BuyersImages.size());
    }
    // Twelve houses with four buyers each give 48 draws, and the seeds are fixed, so this does not
    // vary between runs.
    EXPECT_EQ(counts, (std::set<size_t>{2, 3, 4}));
}

// Checks the bound from both sides for each of the six kinds of work, then the numbers outside 1
// to 6.
TEST_F(OpenHouse, ARequestReadsFixUpToTheDamageBoundAndUpgradeAboveIt) {
    struct Case {
        int32_t spec;
        // A pointer to the panel's field, which lets one loop set a different value for each case.
        float CurrentActiveHouses::*value;
        BuyerRequest request;
        const char* fix;
        const char* upgrade;
    };
    const Case cases[] = {
        {1, &CurrentActiveHouses::paint, BuyerRequest::fixPaint, "- Paint Fix", "- Paint Upgrade"},
        {2, &CurrentActiveHouses::flooring, BuyerRequest::fixFlooring, "- Floor Fix", "- Floor Upgrade"},
        {3, &CurrentActiveHouses::bathroom, BuyerRequest::fixBathroom, "- Bathroom Fix", "- Bathroom Upgrade"},
        {4, &CurrentActiveHouses::kitchen, BuyerRequest::fixKitchen, "- Kitchen Fix", "- Kitchen Upgrade"},
        {5, &CurrentActiveHouses::roof, BuyerRequest::fixRoof, "- Roof Fix", "- Roof Upgrade"},
        {6, &CurrentActiveHouses::curb, BuyerRequest::fixCurb, "- Curb Appeal Fix", "- Curb Appeal Upgrade"},
    };
    const float d = tuning->houseSpecsDamageMax;
    for (const Case& c : cases) {
        // Starts each case from an empty map, so the comparison at the end sees this request
        // alone.
        openHouse->BuyerFixesUpgradesDic = SharedRequestMap();
        // Exactly on the bound still counts as damage and reads as a fix.
        panel->*c.value = d;
        EXPECT_EQ(openHouse->GetStatus(c.spec), c.fix);
        (*openHouse->BuyerFixesUpgradesDic)[c.request] = false;
        // The next float above the bound, the smallest step that must turn the text into an
        // upgrade.
        panel->*c.value = std::nextafter(d, 100.0f);
        EXPECT_EQ(openHouse->GetStatus(c.spec), c.upgrade);
        // Asked again, the request is open again and still only once.
        EXPECT_EQ(*openHouse->BuyerFixesUpgradesDic, (BuyerRequestMap{{c.request, true}}));
    }
    // Numbers just outside the range give an empty text and must add no request.
    openHouse->BuyerFixesUpgradesDic = SharedRequestMap();
    EXPECT_EQ(openHouse->GetStatus(0), "");
    EXPECT_EQ(openHouse->GetStatus(7), "");
    EXPECT_TRUE(openHouse->BuyerFixesUpgradesDic->empty());
}

// Stored lists may be shorter than the row of cards; the update must stop at their end and not
// read past it.
TEST_F(OpenHouse, FewerStoredBuyersThanCardsLeaveTheOtherCardsAsTheyWere) {
    HouseBaseValueHolder* h = buy("house_a", 200000);
    OfferAttributesLogic* last = openHouse->OffersObjects[3].get();
    // Remembers the last card's real offer from the purchase, to compare once the short lists are
    // in.
    int32_t before = last->offerPrice();
    PictureList images{{eng::Picture("buyer5")}};
    PriceList prices{{123456}};
    RequestMapList requests{{SharedRequestMap(BuyerRequestMap{{BuyerRequest::fixRoof, true}})}};
    RequestTextList texts{{{"- Roof Fix"}}};
    NameList names{{"buyer5"}};
    openHouse->UpdateOffersValues(h->houseID, images, prices, requests, texts, panel->currentHouseIndex, names);
    OfferAttributesLogic* first = openHouse->OffersObjects[0].get();
    EXPECT_EQ(first->offerPrice(), 123456);
    // One text was passed, and the other three slots are filled with empty strings.
    EXPECT_EQ(first->requestTexts, (std::array<std::string, 4>{"- Roof Fix", "", "", ""}));
    EXPECT_EQ(first->buyerPicture.name, "buyer5");
    EXPECT_EQ(last->offerPrice(), before);
}

// Opens the screen with two houses, since the hold must cover each house and not only the current
// one.
TEST_F(OpenHouse, WhileOpenNoHouseClockMovesAndClosingInTheRainKeepsTheExteriorHeld) {
    eng::Object* gcObject = world.createObject("GameController");
    GameController* gc = gcObject->AddComponent<GameController>();
    HouseBaseValueHolder* a = buy("house_a", 200000);
    HouseBaseValueHolder* b = buy("house_b", 150000);
    // Rain and a kitchen delay are both set before opening, so closing has two reasons to keep
    // some work held.
    gc->isRaining = true;
    gc->isKitchenDelay = true;

    openHouse->object().SetActive(true);
    EXPECT_TRUE(gc->rainTimerPause);
    for (HouseBaseValueHolder* h : {a, b}) {
        EXPECT_TRUE(h->pauseTimer);
        EXPECT_TRUE(h->bathroomPause && h->kitchenPause && h->flooringPause && h->WorkshopExteriorPause);
    }

    // Closing sets the clocks going again, but releases only work with no other hold on it.
    openHouse->object().SetActive(false);
    EXPECT_FALSE(gc->rainTimerPause);
    for (HouseBaseValueHolder* h : {a, b}) {
        EXPECT_FALSE(h->pauseTimer);
        // The exterior stays held because it is raining and the kitchen because of its delay;
        // bathroom and flooring have neither.
        EXPECT_TRUE(h->WorkshopExteriorPause);
        EXPECT_TRUE(h->kitchenPause);
        EXPECT_FALSE(h->bathroomPause);
        EXPECT_FALSE(h->flooringPause);
    }
}

// Once the offers are cleared the screen closes itself, until ShowOffers lets it stay open again.
TEST_F(OpenHouse, AfterTheOffersAreClearedTheScreenClosesAsSoonAsItOpens) {
    buy("house_a", 200000);
    openHouse->object().SetActive(true);
    // Called while the screen is open, it must close the screen as well as hide the cards.
    openHouse->ClearOffers(true);
    EXPECT_FALSE(openHouse->object().activeSelf());
    for (auto& card : openHouse->OffersObjects) EXPECT_FALSE(card->object().activeSelf());

    // Activation alone is not enough without offers: the object is already inactive again when the
    // call returns.
    openHouse->object().SetActive(true);
    EXPECT_FALSE(openHouse->object().activeSelf());

    // ShowOffers has to come before the activation, as otherwise the screen would close as it did
    // above.
    openHouse->ShowOffers();
    openHouse->object().SetActive(true);
    EXPECT_TRUE(openHouse->object().activeSelf());
    for (auto& card : openHouse->OffersObjects) EXPECT_TRUE(card->object().activeSelf());
}

}  // namespace
}  // namespace open_house_test
