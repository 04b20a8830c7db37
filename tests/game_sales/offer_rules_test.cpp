/*
 * Pins down two plain rules by example, the gem bonus for a sale and the banner's short price
 * text. Both are called directly, without a world or a scene.
 */
#include <gtest/gtest.h>

#include "game/sales/offer_hud.hpp"
#include "game/sales/sale_gem_bonus.hpp"

namespace {

using game::OfferHUD;
using game::SaleGemBonus;

// The rows fit a margin in percent of the offer, times level over five, rounded down, plus one gem
// when no extra time was bought.
TEST(SaleGemBonus, ScalesTheMarginByLevelAndRewardsNotBuyingTime) {
    struct Case {
        int32_t offer, spent, level;
        bool extraTime;
        int32_t gems;
    };
    // For the first row 50,000 of 300,000 is 16.67 percent, which level 5 leaves as it is. In the
    // last, 100 percent at level 3 gives 60.
    const Case cases[] = {
        {300000, 250000, 5, false, 17},  // floor(16.67) + 1
        {300000, 250000, 5, true, 16},
        {300000, 250000, 0, false, 1},
        {300000, 250000, 0, true, 0},
        {300000, 300000, 5, false, 0},  // break-even is no profit: not even the extra gem
        {250000, 300000, 5, false, 0},  // a loss
        {1000000, 0, 3, true, 60},      // the whole price as margin
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaleGemBonus(c.offer, c.spent, c.level, c.extraTime), c.gems)
            << c.offer << " spent " << c.spent << " level " << c.level << " extra time " << c.extraTime;
}

// 999,999 is the last price written in full; from 1,000,000 on the decimal stays even when it is
// zero.
TEST(OfferBannerPrice, MillionsWithOneDecimalElseInFull) {
    EXPECT_EQ(OfferHUD::PriceText(1500000), "1.5M");
    EXPECT_EQ(OfferHUD::PriceText(1000000), "1.0M");
    EXPECT_EQ(OfferHUD::PriceText(999999), "999,999");
    EXPECT_EQ(OfferHUD::PriceText(0), "0");
}

}  // namespace
