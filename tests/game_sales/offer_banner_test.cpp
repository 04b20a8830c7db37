/*
 * Checks which offer the banner picks and when its picture and price change. BannerScene builds a
 * banner with its animator and three cards whose names match the banner's pictures. The test sets
 * the card prices, asks the open house for an update and looks twice: at once, when the offer is
 * chosen and the banner is on its way out, and after the delay, when the new content is in and the
 * entry flag has taken over.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/ui/image.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game/sales/offer_hud.hpp"
#include "game/sales/open_house_logic.hpp"
#include "game_market_buy/market_scene.hpp"

namespace sales_test {
namespace {

using namespace game;

// The market with a house in progress, the offer banner and three open house cards.
struct BannerScene : market_test::MarketScene {
    // The animator file is copied first, because the controller named below is loaded from the
    // test's own folder.
    explicit BannerScene(const std::string& name) : MarketScene(name) {
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "banner.json",
                                   g.dir / "assets" / "animators" / "banner.json");
        eng::Object* b = w.createObject("OfferBanner", canvas);
        bannerAnim = b->AddComponent<eng::Animator>();
        // The controller is set before Rebind, so that the animator binds to it.
        bannerAnim->controller = "banner";
        bannerAnim->Rebind();
        banner = b->AddComponent<OfferHUD>();
        banner->buyerImage = w.createObject("Buyer", b)->AddComponent<eng::Image>();
        banner->offerPriceText = label(b, "Price");
        // These names must equal the cards' buyerImageName, which is how the tests tell whose
        // picture is shown.
        banner->buyersImages = {eng::Picture("buyerA"), eng::Picture("buyerB"), eng::Picture("buyerC")};
        for (const char* buyer : {"buyerA", "buyerB", "buyerC"}) {
            auto* card = w.createObject(buyer, openHouseObject)->AddComponent<OfferAttributesLogic>();
            card->buyerImageName = buyer;
            cards.push_back(card);
            // The card order here is the order in which a tie is settled.
            openHouse->OffersObjects.push_back(eng::Ref<OfferAttributesLogic>(card));
        }
        // The update is about the current house, so one is added, and a frame lets the new
        // components start.
        addHouse("hg3c1_100001");
        w.frame(1.0 / 30);
    }

    OfferHUD* banner;
    eng::Animator* bannerAnim;
    std::vector<OfferAttributesLogic*> cards;
};

// Each case gets a scene of its own, so no flag or pending delay carries over.
TEST(OfferBanner, ShowsTheFirstOfTheBestOffersAfterItsDelay) {
    struct Case {
        const char* name;
        int32_t a, b, c;
        const char* buyer;
        const char* text;
    };
    // In the tie the second and third card both offer 1,500,000 and the earlier one, buyerB, must
    // win. The other case puts the best offer last, which a pick of the first card would miss, and
    // stays just below the change to millions.
    const Case cases[] = {
        {"tie", 1000, 1500000, 1500000, "buyerB", "1.5M"},
        {"last", 1000, 2000, 999999, "buyerC", "999,999"},
    };
    for (const auto& c : cases) {
        BannerScene s(std::string("banner-") + c.name);
        s.cards[0]->setOfferPrice(c.a);
        s.cards[1]->setOfferPrice(c.b);
        s.cards[2]->setOfferPrice(c.c);
        s.openHouse->UpdateOfferHUD();
        // The chosen card is known at once, before any of the visible parts change.
        EXPECT_EQ(s.banner->referncedObject.get()->buyerImageName, c.buyer) << c.name;
        EXPECT_TRUE(s.bannerAnim->GetBool("Exit")) << c.name;  // out first, back with the new offer
        // Runs past the banner's delay; only then are text and picture compared.
        s.g.runFor(1.6);
        EXPECT_EQ(s.banner->offerPriceText->text, c.text) << c.name;
        EXPECT_EQ(s.banner->buyerImage->sprite.name, c.buyer) << c.name;
        EXPECT_TRUE(s.bannerAnim->GetBool("Enter")) << c.name;
        EXPECT_FALSE(s.bannerAnim->GetBool("Exit")) << c.name;
    }
}

}  // namespace
}  // namespace sales_test
