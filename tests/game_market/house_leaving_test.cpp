/*
 * Tests that leaving a house empties the work strip and sends the offer banner away, and that a
 * house's best offer brings the banner in. LeavingScene adds a strip and a banner to the market
 * scene; the tests then drive it through the move buttons or the offers panel and read back icon
 * counts, animator flags and active states. Most checks depend on time: some must hold directly
 * after a call, others only after runFor has moved the game on, so the waits between steps are
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/animator.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/sales/offer_hud.hpp"
#include "game_market_buy/market_scene.hpp"
#include "game_renovation/work_strip.hpp"

namespace market_test {
namespace {

// The market with the work strip and the offer banner, the banner slid in.
struct LeavingScene : MarketScene {
    explicit LeavingScene(const std::string& name) : MarketScene(name) {
        // This form of copy_file throws if the target exists or its folder is missing, so the
        // scene's animators folder has to be there already, without a banner.json. The copy is
        // made before the animator is given the controller of that name.
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "banner.json",
                                   g.dir / "assets" / "animators" / "banner.json");
        hud = renovation_test::makeWorkStrip(w, canvas, g.dir / "assets");
        eng::Object* b = w.createObject("OfferBanner", canvas);
        bannerAnim = b->AddComponent<eng::Animator>();
        bannerAnim->controller = "banner";
        bannerAnim->Rebind();
        banner = b->AddComponent<OfferHUD>();
        banner->buyerImage = w.createObject("Buyer", b)->AddComponent<eng::Image>();
        banner->offerPriceText = label(b, "Price");
        w.frame(1.0 / 30);
    }
    // Sets the flags by hand instead of waiting for offers. It leaves bannerLeaving() false, so a
    // later true must come from the call under test.
    void slideBannerIn() {
        bannerAnim->SetBool("Exit", false);
        bannerAnim->SetBool("Enter", true);
    }
    // Reads the two flags and not the banner's position, so it can be true before a frame has
    // moved anything.
    bool bannerLeaving() { return bannerAnim->GetBool("Exit") && !bannerAnim->GetBool("Enter"); }

    HUDManager* hud;
    OfferHUD* banner;
    eng::Animator* bannerAnim;
};

TEST(LeavingAHouse, EveryMoveEmptiesTheWorkStripAndSlidesTheBannerOut) {
    const std::vector<std::pair<const char*, std::function<void(LeavingScene&)>>> moves{
        {"next", [](LeavingScene& s) { s.gc->NextButton(); }},
        {"previous", [](LeavingScene& s) { s.gc->PreviousButton(); }},
        {"jump", [](LeavingScene& s) { s.gc->MoveToHouse("hg3c1_100001"); }},
    };
    for (const auto& [name, move] : moves) {
        // Each move gets a fresh scene, because a move changes the shown house and empties the
        // strip.
        LeavingScene s(std::string("leave-") + name);
        s.addHouse("hg3c1_100001");
        s.addHouse("hg3c2_100002");
        s.addHouse("hg3c3_100003");
        s.g.runFor(1.0);
        s.gc->PreviousButton();  // the middle house, so every move has somewhere to go
        s.g.runFor(1.5);
        // Two different crews give two icons, so the checks below cover more than a single entry.
        s.hud->UpdateWorkerManager(WrokerManager::paintingcrew, false, HandyManType::none);
        s.hud->UpdateWorkerManager(WrokerManager::roofers, true, HandyManType::none);
        s.slideBannerIn();

        move(s);
        EXPECT_TRUE(s.bannerLeaving()) << name;
        // Straight after the move both icons still count, with their timers stopped; they are gone
        // half a second later. The assert also keeps the icon loop from passing on an empty strip.
        ASSERT_EQ(s.hud->GetActiveHUDElementsCount(), 2) << name;
        for (auto* icon : s.hud->icons()) EXPECT_TRUE(icon->StopTimer) << name;
        s.g.runFor(0.5);  // their way out
        EXPECT_EQ(s.hud->GetActiveHUDElementsCount(), 0) << name;
    }
}

TEST(LeavingAHouse, TheWorkStripShowsOnlyTheNewHouseAfterASwitch) {
    LeavingScene s("leave-strip");
    s.addHouse("hg3c1_100001");
    s.addHouse("hg3c2_100002");
    s.g.runFor(1.5);
    s.hud->UpdateWorkerManager(WrokerManager::paintingcrew, false, HandyManType::none);
    // Proves there was something to clear, so the final 0 cannot come from a strip that never
    // filled.
    ASSERT_EQ(s.hud->GetActiveHUDElementsCount(), 1);
    s.gc->PreviousButton();
    s.g.runFor(1.5);  // the strip is rebuilt a second after the switch
    // The first house has no work running: nothing of the second house's crew is left.
    EXPECT_EQ(s.hud->GetActiveHUDElementsCount(), 0);
}

TEST(LeavingAHouse, ClearingTheOffersSlidesOrHidesTheBanner) {
    LeavingScene s("leave-offers");
    s.slideBannerIn();
    // The argument picks the way out: false sets the leaving flags and keeps the banner object
    // active, true switches it off at once.
    s.openHouse->ClearOffers(false);
    EXPECT_TRUE(s.bannerLeaving());
    EXPECT_TRUE(s.banner->object().activeSelf());

    // Switched on first, so that finding it inactive below shows ClearOffers(true) turned it off.
    s.openHouseObject->SetActive(true);
    s.openHouse->ClearOffers(true);
    EXPECT_FALSE(s.banner->object().activeSelf());
    EXPECT_FALSE(s.openHouseObject->activeSelf());

    s.openHouse->ShowOffers();
    EXPECT_TRUE(s.banner->object().activeSelf());
}

TEST(OfferBanner, TheBestOfferOfTheShownHouseSlidesInAfterTheCardsAreFilled) {
    struct Case {
        std::vector<int32_t> prices;
        const char* shown;
        const char* buyer;
    };
    // Equal best prices: the earlier card.
    for (const Case& c : {Case{{100000, 250000, 250000, 90000}, "250,000", "buyer1"}, Case{{1500000}, "1.5M", "buyer0"},
                          Case{{999999}, "999,999", "buyer0"}}) {
        LeavingScene s("banner-best");
        HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
        s.g.runFor(1.0);  // the panel has handed the house's own (empty) offers over
        s.banner->buyersImages = s.openHouse->BuyersImages;
        PictureList pictures;
        PriceList prices;
        RequestMapList requests;
        RequestTextList texts;
        NameList names;
        // The lists run in parallel: index i in each one describes the same offer. Pictures are
        // named by index, so "buyer1" on the banner proves that the second card was chosen,
        // although the third has the same price.
        for (size_t i = 0; i < c.prices.size(); ++i) {
            pictures->push_back(eng::Picture("buyer" + std::to_string(i)));
            prices->push_back(c.prices[i]);
            requests->push_back(SharedRequestMap());
            texts->push_back({});
            names->push_back("buyer" + std::to_string(i));
        }
        s.openHouse->UpdateOffersValues(h->houseID, pictures, prices, requests, texts, h->houseIndex, names);
        // The two waits bracket the delay: nothing has entered after 2.9 s, and the banner is on
        // its way by 3.2 s.
        s.g.runFor(2.9);
        EXPECT_FALSE(s.bannerAnim->GetBool("Enter")) << c.shown;
        s.g.runFor(0.3);
        EXPECT_TRUE(s.bannerAnim->GetBool("Enter")) << c.shown;
        EXPECT_FALSE(s.bannerAnim->GetBool("Exit"));
        EXPECT_EQ(s.banner->offerPriceText->text, c.shown);
        EXPECT_EQ(s.banner->buyerImage->sprite.name, c.buyer);
    }
}

}  // namespace
}  // namespace market_test
