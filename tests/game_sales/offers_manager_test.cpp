/*
 * Checks that the offers manager adds and removes a buyer across its parallel lists as one entry.
 */
#include <gtest/gtest.h>

#include "game/sales/offers_manager.hpp"
#include "game_profile/game_world.hpp"

namespace sales_test {
namespace {

using game::OffersManager;

// Also expects the component to be reachable through Instance() once it has been added.
TEST(OffersManager, KeepsItsFourListsInStepAndIgnoresUnknownIndexes) {
    gametest::GameWorld g("offers-manager");
    auto* m = g.world.createObject("Offers")->AddComponent<OffersManager>();
    EXPECT_EQ(OffersManager::Instance(), m);
    for (int i = 0; i < 3; ++i) {
        // Only the middle buyer's request is open, which makes its map recognisable after the
        // removal.
        game::SharedRequestMap requests;
        (*requests)[game::BuyerRequest::fixRoof] = i == 1;
        m->AddNewHouse(eng::Picture("buyer" + std::to_string(i)), 1000 * (i + 1), requests, {"- Roof Fix"});
    }
    // One index below the range and one just past the end; neither may remove anything.
    for (int bad : {-1, 3}) m->RemoveHouse(bad);
    EXPECT_EQ(m->Prices.size(), 3u);

    // Removing the first entry moves the others up, so index 0 must now be buyer1 in each list.
    m->RemoveHouse(0);
    EXPECT_EQ(m->Prices, (std::vector<int32_t>{2000, 3000}));
    ASSERT_EQ(m->BuyerImages.size(), 2u);
    EXPECT_EQ(m->BuyerImages[0].name, "buyer1");
    EXPECT_TRUE(m->BuyerRequests[0]->at(game::BuyerRequest::fixRoof));
    EXPECT_EQ(m->BuyerRequestsTexts.size(), 2u);
}

}  // namespace
}  // namespace sales_test
