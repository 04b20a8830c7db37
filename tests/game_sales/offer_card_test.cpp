/*
 * Checks one offer card: what it writes, how it colours its request labels and whose values it
 * accepts. The fixture takes the first card of the flip world and gives it a picture, a price and
 * four labels. The test then fills the card for the current house, changes the shared request map
 * from outside and finally sends values for another house.
 */
#include <gtest/gtest.h>

#include "game_flip/house_fixture.hpp"

namespace offer_card_test {
namespace {

using namespace game;

// Builds on the house world, whose panel supplies the current house index that the card compares
// with.
class OfferCard : public flip_test::HouseWorld {
protected:
    OfferAttributesLogic* card = nullptr;
    eng::Text* labels[4] = {};

    void SetUp() override {
        HouseWorld::SetUp();
        card = openHouse->OffersObjects[0].get();
        eng::Object& o = card->object();
        card->buyerImage = world.createObject("Buyer", &o)->AddComponent<eng::Image>();
        card->offerPriceText = world.createObject("Price", &o)->AddComponent<eng::Text>();
        // Each label is stored both in the card's own reference and in labels, so a loop can reach
        // the four separately named fields.
        eng::Ref<eng::Text>* refs[4] = {&card->request1, &card->request2, &card->request3, &card->request4};
        for (int i = 0; i < 4; ++i) *refs[i] = labels[i] = world.createObject("Request", &o)->AddComponent<eng::Text>();
    }
};

TEST_F(OfferCard, ShowsPriceTextsAndPictureAndColoursEachLabelByItsOwnRequest) {
    // Two colours carry the state: the first for a request still open, the second for one that is
    // met.
    const eng::Color open = eng::Color::rgb255(61, 62, 60), met = eng::Color::rgb255(91, 182, 55);
    // Drawn as roof then paint: the labels keep that order whatever order the map keeps.
    SharedRequestMap requests(BuyerRequestMap{{BuyerRequest::fixRoof, true}, {BuyerRequest::fixPaint, false}});
    // A colour that is neither of the two shows later which labels the card left alone.
    for (eng::Text* l : labels) l->color = eng::Color::rgb255(1, 2, 3);
    // The texts come as roof, paint, while the map may iterate in another order. Colouring by
    // position in the map could then swap the two labels.
    card->FillOfferValues("h", eng::Picture(), 1234567, requests, panel->currentHouseIndex, "buyer3", "- Roof Fix",
                          "- Paint Upgrade", "", "");
    EXPECT_EQ(card->offerPriceText->text, "1,234,567");
    EXPECT_EQ(labels[0]->text, "- Roof Fix");
    EXPECT_EQ(labels[1]->text, "- Paint Upgrade");
    EXPECT_EQ(labels[2]->text, "");
    EXPECT_EQ(labels[0]->color, open);
    EXPECT_EQ(labels[1]->color, met);
    // An empty label has no request behind it and keeps its marker colour.
    EXPECT_EQ(labels[2]->color, eng::Color::rgb255(1, 2, 3));
    EXPECT_EQ(card->buyerImage->sprite.name, "buyer3");

    // A raise and a met request, as the house clock leaves them.
    card->setOfferPrice(1300000);
    (*requests)[BuyerRequest::fixRoof] = false;
    // The roof was changed through the test's own handle and the card is not given the map again,
    // so the new colour shows that both share one map.
    card->UpdateChangedValues(panel->currentHouseIndex);
    EXPECT_EQ(card->offerPriceText->text, "1,300,000");
    EXPECT_EQ(labels[0]->color, met);

    // Another house's buyers never reach the card.
    card->FillOfferValues("other", eng::Picture(), 5, SharedRequestMap(), panel->currentHouseIndex + 1, "buyer1",
                          "- Curb Appeal Fix", "", "", "");
    // The index passed was one too high, so neither the price of 5 nor the curb text may appear.
    EXPECT_EQ(card->offerPriceText->text, "1,300,000");
    EXPECT_EQ(labels[0]->text, "- Roof Fix");
}

}  // namespace
}  // namespace offer_card_test
