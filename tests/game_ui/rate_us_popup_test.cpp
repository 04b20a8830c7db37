/*
 * Runs the loaded Gameplay scene's rating popup once for each of three star counts, in a fresh
 * world each time, through taps on its own controls. A tap on a star sets the count and lights the
 * stars up to it. Submitting stores the rate flag at once and then leads to nothing more, to a
 * thank-you or to the store page. The delay that follows decides whether the popup has closed.
 */
#include <gtest/gtest.h>

#include "game/market/game_controller.hpp"
#include "game/profile/build_settings.hpp"
#include "game/services/rate_us_popup.hpp"
#include "platform/web/url_opener.hpp"
#include "ui_world.hpp"

namespace {

using namespace game;

const std::string kPopup = "/Gameplay/Canvas/RateUsPopup";

TEST(RateUsPopup, StarsAndSubmitThankOrSendToTheStoreAndNeverAskAgain) {
    struct Case {
        int star;  // 0-based, as the star buttons pass it
        bool thanks, store, closes;
    };
    for (const Case c : {Case{0, false, false, false}, Case{2, true, false, true}, Case{4, false, true, true}}) {
        SCOPED_TRACE(c.star);
        uitest::UiWorld u;
        u.world.loadSceneNow("Gameplay");
        u.frames(2);
        eng::Object* popup = u.world.find(kPopup);
        ASSERT_EQ(GameController::Instance()->rateUsPopup.get(), popup);
        popup->SetActive(true);
        u.advance(0.5);
        auto* rate = popup->GetComponent<RateUsPopup>();
        ASSERT_EQ(rate->stars.size(), 5u);

        // The object names count from 1 while the case counts from 0: star 2 is tapped as Star3,
        // gives a starsCount of 3 and lights indexes 0 to 2.
        const std::string star = kPopup + "/Window/Controls/Stars/Star" + std::to_string(c.star + 1);
        ASSERT_EQ(u.tap(star), star);
        EXPECT_EQ(rate->starsCount, c.star + 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rate->stars[static_cast<size_t>(i)]->activeSelf(), i <= c.star) << i;

        const std::string submit = kPopup + "/Window/Controls/SubmitButton";
        ASSERT_EQ(u.tap(submit), submit);
        EXPECT_EQ(eng::Prefs::GetInt("rate", 0), 1);
        EXPECT_EQ(u.world.find(kPopup + "/Window/ThankYou")->activeSelf(), c.thanks);
        EXPECT_EQ(plat::UrlOpener::of(u.world).opened(), c.store ? std::vector<std::string>{kStorePageUrl}
                                                                 : std::vector<std::string>{});
        u.advance(1.5);  // the delay, then the popup's way out
        EXPECT_EQ(popup->activeSelf(), !c.closes);

        // Shown again, it starts from the rating controls.
        popup->SetActive(true);
        EXPECT_TRUE(u.world.find(kPopup + "/Window/Controls")->activeSelf());
        EXPECT_FALSE(u.world.find(kPopup + "/Window/ThankYou")->activeSelf());
    }
}

}  // namespace
