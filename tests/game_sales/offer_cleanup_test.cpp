/*
 * Checks what a card's Cleanup stops once a house is sold and what it must leave alone. The test
 * sets up running kitchen and paint work, a personal job, scheduled notices and, in one of its two
 * passes, rain. After the single Cleanup call it reads back the house record, the stored
 * preferences, the notices, the panel and the work icons, which take a moment longer to go.
 */
#include <gtest/gtest.h>

#include "engine/prefs.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game_market_buy/market_scene.hpp"
#include "game_renovation/work_strip.hpp"

namespace sales_test {
namespace {

using namespace game;

// Runs the same set-up dry and raining, because the delay is ended only when rain is under way.
TEST(OfferCleanup, StopsTheSoldHouseButLeavesOtherNotices) {
    for (const bool raining : {false, true}) {
        SCOPED_TRACE(raining ? "raining" : "dry");
        market_test::MarketScene s(raining ? "offer-cleanup-rain" : "offer-cleanup");
        auto* notes = s.w.createObject("Notes")->AddComponent<LocalNotificationManager>();
        HUDManager* hud = renovation_test::makeWorkStrip(s.w, s.canvas, s.g.dir / "assets");
        auto* card = s.w.createObject("Card", s.openHouseObject)->AddComponent<OfferAttributesLogic>();
        card->miniLoading = s.w.createObject("Loading", s.canvas);
        s.w.frame(1.0 / 30);
        // The record must exist before the timers are set on it, and the short run lets the new
        // house settle in.
        HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
        s.g.runFor(1.5);
        h->startKitchenTimer = h->startPaintTimer = true;
        h->kitchenTimer = 500;
        h->paintTimer = 400;
        // Puts an icon on the work strip, so the final count of zero has something to clear.
        hud->UpdateWorkerManager(WrokerManager::paintingcrew, true, HandyManType::none);  // a personal job
        s.panel->isPersonalTaskActive = true;
        s.gc->isRaining = raining;
        // Written in both passes on purpose: in the dry one these values have to survive.
        eng::Prefs::SetInt("delay", 1);
        eng::Prefs::SetFloat("rainTimer", 120);
        const char* kept = "Weather Delay: rain has stopped, exterior renovation will now resume!";
        // Five notices concern the house and its offers. The weather notice is the sixth and the
        // only one that may remain.
        for (const char* text : {"Kitchen upgrade is complete!", "Bathrtoom fix is complete!", "You have a new offer!",
                                 "The value of your house went up!", "Time is up! come back and accept an offer.", kept})
            notes->CreateNotification(text, 600, "");

        card->Cleanup();

        ASSERT_EQ(notes->scheduled().size(), 1u);
        EXPECT_EQ(notes->scheduled().begin()->second.body, kept);
        // Ending a delay lets its work go again, so the holds only stay when none ran.
        if (!raining) {
            // In the dry pass all four holds must be set; with rain, ending the delay releases
            // work, so they are not compared.
            EXPECT_TRUE(h->bathroomPause && h->flooringPause && h->kitchenPause && h->WorkshopExteriorPause);
        }
        EXPECT_FALSE(h->startKitchenTimer || h->startPaintTimer);
        // The remaining time is wiped as well as the running flag, so old seconds cannot carry on
        // into later work.
        EXPECT_EQ(h->kitchenTimer, 0);
        EXPECT_EQ(h->paintTimer, 0);
        EXPECT_FALSE(s.gc->isRaining);
        // The dry pass keeps the stored 1 and 120. The rainy one resets them to 0 and -1.
        EXPECT_EQ(eng::Prefs::GetInt("delay", 1), raining ? 0 : 1);
        EXPECT_EQ(eng::Prefs::GetFloat("rainTimer", 0), raining ? -1 : 120);
        EXPECT_FALSE(card->miniLoading->activeSelf());
        EXPECT_FALSE(s.panel->isPersonalTaskActive);
        s.g.runFor(0.5);  // the icons' way out
        EXPECT_EQ(hud->GetActiveHUDElementsCount(), 0);
    }
}

}  // namespace
}  // namespace sales_test
