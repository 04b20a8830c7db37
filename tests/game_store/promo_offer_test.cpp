/*
 * Follows the promotional offer from the catalog's custom data to the credited purchase.
 * StoreWorld puts a catalog on the backend, the offer turns an item into rewardAmount, cashAmount
 * and canShow, and Show() opens the canvas only if the outcome allows it. canShow settles at 1 for
 * an offer that can be shown and at -1 otherwise. The result arrives some frames after the start,
 * so the tests wait for a log line, the picture or canShow before they look at the rest.
 */
#include "store_world.hpp"

namespace gametest {
namespace {

TEST(PromoOffer, TheCustomDataDecidesTheAmountsAndWhetherItIsOffered) {
    // One catalog and its expected outcome. log is the line to wait for, and what names the row in
    // a failure message.
    struct Case {
        const char* what;
        plat::Json catalog;
        int32_t gems, cash, canShow;
        const char* log;
    };
    // Tradable, so it gets past that filter, while its other fields have the wrong JSON type. They
    // have to lead to "not offered" rather than to an exception.
    const plat::Json malformed = plat::Json{{"IsTradable", true}, {"CustomData", 7}, {"DisplayName", 3},
                                            {"VirtualCurrencyPrices", "free"}, {"ItemImageUrl", false}};
    // Amounts go by position, not by key: with the keys swapped the result is still 50 and 20000,
    // and only the key check turns canShow to -1. A value that is no number counts as 0 and the
    // offer stays valid. If the second part is missing, empty or lacks its "=", both amounts stay
    // 0, although the gems part alone could be read.
    const Case cases[] = {
        {"as configured", plat::Json::array({catalogItem("gemsRewardAmount=50;cashRewardAmount=20000")}), 50, 20000, 1,
         "KEY VALUES ARE OK"},
        {"keys swapped", plat::Json::array({catalogItem("cashRewardAmount=50;gemsRewardAmount=20000")}), 50, 20000, -1,
         "KEY VALUES ARE NOT OK"},
        {"gems not a number", plat::Json::array({catalogItem("gemsRewardAmount=lots;cashRewardAmount=0")}), 0, 0, 1,
         "KEY VALUES ARE OK"},
        {"no second part", plat::Json::array({catalogItem("gemsRewardAmount=50")}), 0, 0, -1,
         "DONE :: READY TO SHOW CANVAS!"},
        {"empty second part", plat::Json::array({catalogItem("gemsRewardAmount=50;")}), 0, 0, -1,
         "SECOND TWO PARAMETERS NOT ENTERED"},
        {"a part without =", plat::Json::array({catalogItem("gemsRewardAmount=50;cashRewardAmount")}), 0, 0, -1,
         "DONE :: READY TO SHOW CANVAS!"},
        {"only item not tradable", plat::Json::array({catalogItem("gemsRewardAmount=50;cashRewardAmount=1", false)}), 0,
         0, -1, "No tradable item found in the catalog! Are you sure you checked the IsTradable checkmark on the dashboard?"},
        {"empty catalog", plat::Json::array(), 0, 0, -1, "No items found in the catalog!"},
        {"fields of the wrong kinds", plat::Json::array({malformed}), 0, 0, -1, "FIRST TWO PARAMETERS NOT OK"},
        {"an item that is no object first", plat::Json::array({5, catalogItem("gemsRewardAmount=5;cashRewardAmount=6")}),
         5, 6, 1, "Found a tradable item!"},
    };
    for (const auto& c : cases) {
        // The distance from the start of the array is the row's index, so the worlds are named
        // promo-0 to promo-9 and no two rows share a name.
        StoreWorld s(std::string("promo-") + std::to_string(&c - cases), c.catalog);
        s.started();
        ASSERT_TRUE(s.runUntil([&] { return s.logged(c.log); })) << c.what;
        // The awaited line can come before the fields are final, as "Found a tradable item!" does
        // before the custom data is judged.
        s.runFor(0.3);
        EXPECT_EQ(s.promo->rewardAmount, c.gems) << c.what;
        EXPECT_EQ(s.promo->cashAmount, c.cash) << c.what;
        EXPECT_EQ(s.promo->canShow, c.canShow) << c.what;
    }
}

TEST(PromoOffer, TheItemFillsTheScreenAndItsPicture) {
    StoreWorld s("promo-screen");
    // StoreWorld leaves firstText and priceText unset, so the other tests run the offer without
    // them. Here they are attached before the frames that fill them.
    eng::Text* title = s.world.createObject("Title", s.promoCanvas)->AddComponent<eng::Text>();
    eng::Text* price = s.world.createObject("Price", s.promoCanvas)->AddComponent<eng::Text>();
    s.promo->firstText = eng::Ref<eng::Text>(title);
    s.promo->priceText = eng::Ref<eng::Text>(price);
    s.started();
    ASSERT_TRUE(s.runUntil([&] { return static_cast<bool>(s.promoImage->sprite); }));
    EXPECT_EQ(title->text, "Starter Pack");
    EXPECT_EQ(price->text, "$4.99");
    EXPECT_TRUE(s.logged("URL is not okay")) << "the item names no picture, so the default one is used";
    EXPECT_EQ(s.promo->canShow, 1);
    // The price is in hundredths and trailing zeros are dropped: 450 becomes 4.5 and 500 becomes
    // 5, while 5 keeps its leading zeros as 0.05.
    for (auto [hundredths, text] : {std::pair{499, "$4.99"}, {500, "$5"}, {450, "$4.5"}, {5, "$0.05"}, {0, "$0"}})
        EXPECT_EQ(game::PlayFabManager::PriceText(hundredths), text);
}

TEST(PromoOffer, ItIsOfferedOncePerRunAndNotWhenTheCheckComesLate) {
    {
        StoreWorld s("promo-once");
        EXPECT_FALSE(s.shown(s.promoCanvas)) << "hidden when it wakes";
        s.started();
        // Waits for both the parsed data and the picture, which do not have to arrive in the same
        // frame.
        ASSERT_TRUE(s.runUntil([&] { return s.promo->canShow == 1 && s.promoImage->sprite; }));
        s.promo->Show();
        EXPECT_TRUE(s.shown(s.promoCanvas));
        EXPECT_TRUE(s.logged(":: DISPLAYING CANVAS ::"));
        s.promo->CloseButtonClick();
        EXPECT_FALSE(s.shown(s.promoCanvas));
        s.promo->Show();
        EXPECT_FALSE(s.shown(s.promoCanvas)) << "once per run";
    }
    {
        StoreWorld s("promo-late");
        s.promo->Show();  // the scene begins before the store is even ready
        s.started();
        // There is no event to wait for when nothing should happen, so a full second gives the
        // catalog time to arrive.
        s.runFor(1);
        // The same default catalog gives 1 in the other tests. Here the early Show() has used up
        // the chance, so the late result must not open the offer in the middle of the scene.
        EXPECT_EQ(s.promo->canShow, -1);
        s.promo->Show();
        EXPECT_FALSE(s.shown(s.promoCanvas));
    }
}

TEST(PromoOffer, BuyingItCreditsItsGemsAndCashAndTheNextPackItsOwnGems) {
    StoreWorld s("promo-buy");
    s.started();
    ASSERT_TRUE(s.runUntil([&] { return s.promo->canShow == 1 && s.promoImage->sprite; }));
    s.promo->Show();
    // Read before buying, because the starting cash comes from the backend and is not fixed in
    // this test.
    const int32_t cash = s.wallet->cash;
    s.promoButton->onClick.Invoke();
    EXPECT_TRUE(s.iap->buyingPromo);
    s.answer(true);
    ASSERT_TRUE(s.runUntil([&] { return s.logged("CASH CHECK") && s.shown(s.successPopup); }));
    EXPECT_FALSE(s.shown(s.promoCanvas));
    EXPECT_FALSE(s.iap->buyingPromo);
    // 50 gems at the start plus the offer's 50. The wallet and the backend have to agree on it.
    EXPECT_EQ(s.wallet->gems, 100);
    EXPECT_EQ(s.wallet->cash, cash + 20000);
    EXPECT_EQ(s.balance("GM"), 100);
    EXPECT_EQ(s.balance("CH"), cash + 20000);

    // Hidden by hand, otherwise the wait below would be met at once by the popup left over from
    // the first purchase.
    s.successPopup->SetActive(false);
    s.pack->Purchase();
    s.answer(true);
    ASSERT_TRUE(s.runUntil([&] { return s.shown(s.successPopup); }));
    // 100 plus the pack's own 100. The offer's 50 gems must not be used again for an ordinary
    // pack, which is why buyingPromo has to be down by now.
    EXPECT_EQ(s.wallet->gems, 200);
    EXPECT_EQ(s.balance("GM"), 200);
}

}  // namespace
}  // namespace gametest
