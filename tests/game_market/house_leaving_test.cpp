#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/animator.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/sales/offer_hud.hpp"
#include "game_market_buy/market_scene.hpp"

namespace market_test {
namespace {

// The market with the work strip and the offer banner, the banner slid in.
struct LeavingScene : MarketScene {
    explicit LeavingScene(const std::string& name) : MarketScene(name) {
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "banner.json",
                                   g.dir / "assets" / "animators" / "banner.json");
        hud = w.createObject("HUD", canvas)->AddComponent<HUDManager>();
        eng::Object* b = w.createObject("OfferBanner", canvas);
        bannerAnim = b->AddComponent<eng::Animator>();
        bannerAnim->controller = "banner";
        bannerAnim->Rebind();
        banner = b->AddComponent<OfferHUD>();
        w.frame(1.0 / 30);
    }
    void slideBannerIn() {
        bannerAnim->SetBool("Exit", false);
        bannerAnim->SetBool("Enter", true);
    }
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
        LeavingScene s(std::string("leave-") + name);
        s.addHouse("hg3c1_100001");
        s.addHouse("hg3c2_100002");
        s.addHouse("hg3c3_100003");
        s.g.runFor(1.0);
        s.gc->PreviousButton();  // the middle house, so every move has somewhere to go
        s.g.runFor(1.5);
        s.hud->icons.clear();
        s.hud->UpdateWorkerManager(WrokerManager::paintingcrew, false, HandyManType::none);
        s.hud->UpdateWorkerManager(WrokerManager::roofers, true, HandyManType::none);
        s.slideBannerIn();

        move(s);
        EXPECT_TRUE(s.hud->icons.empty()) << name;
        EXPECT_TRUE(s.bannerLeaving()) << name;
    }
}

TEST(LeavingAHouse, TheWorkStripShowsOnlyTheNewHouseAfterASwitch) {
    LeavingScene s("leave-strip");
    s.addHouse("hg3c1_100001");
    s.addHouse("hg3c2_100002");
    s.g.runFor(1.5);
    s.hud->UpdateWorkerManager(WrokerManager::paintingcrew, false, HandyManType::none);
    ASSERT_EQ(s.hud->icons.size(), 1u);
    s.gc->PreviousButton();
    s.g.runFor(1.5);  // the strip is rebuilt a second after the switch
    // The first house has no work running: nothing of the second house's crew is left.
    EXPECT_TRUE(s.hud->icons.empty());
}

TEST(LeavingAHouse, ClearingTheOffersSlidesOrHidesTheBanner) {
    LeavingScene s("leave-offers");
    s.slideBannerIn();
    s.openHouse->ClearOffers(false);
    EXPECT_TRUE(s.bannerLeaving());
    EXPECT_TRUE(s.banner->object().activeSelf());

    s.openHouseObject->SetActive(true);
    s.openHouse->ClearOffers(true);
    EXPECT_FALSE(s.banner->object().activeSelf());
    EXPECT_FALSE(s.openHouseObject->activeSelf());

    s.openHouse->ShowOffers();
    EXPECT_TRUE(s.banner->object().activeSelf());
}

}  // namespace
}  // namespace market_test
