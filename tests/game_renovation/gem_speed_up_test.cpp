// The gem confirmation dialog and the extra deadline time.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/layout_group.hpp"
#include "game/renovation/add_time_popup.hpp"
#include "game/renovation/custom_gem_reduction_logic.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game_market_buy/market_scene.hpp"

namespace renovation_test {
namespace {

using namespace game;
using market_test::MarketScene;

// Notifications are looked up by an id made from their text, so this has to match the text used by
// the game character for character.
const char* const kTimeIsUp = "Time is up! come back and accept an offer.";

// A market scene with the gem dialog and the extra-time popup wired up but hidden. Tests set the
// wallet and the house first and open a popup afterwards, because its price and its way out depend
// on the state at that moment.
struct GemScene : MarketScene {
    explicit GemScene(const std::string& name) : MarketScene(name) {
        notes = w.createObject("Notifications")->AddComponent<LocalNotificationManager>();
        noGems = hidden(canvas, "NoGems");
        // The dialog is given no popup of its own below and reaches this one through the game
        // controller, while the extra-time popup gets a direct reference.
        gc->noGemsPopups = noGems;

        dialogObject = hidden(canvas, "GemDialog");
        eng::Object* row = w.createObject("PriceRow", dialogObject);
        row->AddComponent<eng::HorizontalLayoutGroup>();
        eng::Object* confirm = w.createObject("Confirm", dialogObject);
        dialog = dialogObject->AddComponent<CustomGemReductionLogic>();
        dialog->text_title = label(dialogObject, "Title");
        dialog->text_content = label(dialogObject, "Content");
        dialog->text_evictCost = label(row, "Price");
        dialog->updateRect = row;
        dialog->button_confirm = confirm->AddComponent<eng::Button>();

        addTimeObject = hidden(canvas, "AddTime");
        addTime = addTimeObject->AddComponent<AddTimePopup>();
        addTime->secondsToAdd = 120;
        addTime->priceText = label(addTimeObject, "Price");
        addTime->noGemsPopup = noGems;
        addTime->successPopup = success = hidden(canvas, "Success");
        addTime->loading = loading = w.createObject("Loading", canvas);
        addTime->errorPopup = error = hidden(canvas, "Error");
        addTime->openHouseScreen = openHouseObject;
        w.frame(1.0 / 30);
    }

    // The popup as the deadline end or the player opens it.
    void openAddTime(bool byDeadline) {
        // Set before the popup is shown. It decides where declining leads: to the offers if the
        // deadline has ended, otherwise just back.
        addTime->isOpenHouseOpen = byDeadline;
        addTimeObject->SetActive(true);
    }
    // Looks at the object's own flag only, so a hidden parent makes no difference.
    bool shown(eng::Object* o) const { return o->activeSelf(); }

    LocalNotificationManager* notes;
    eng::Object *noGems, *dialogObject, *addTimeObject, *success, *loading, *error;
    CustomGemReductionLogic* dialog;
    AddTimePopup* addTime;
};

TEST(GemDialog, PaysThenRunsTheActionAndClosesOrRefusesWhenGemsAreShort) {
    GemScene s("gem-dialog");
    s.g.wallet->gems = 10;
    int ran = 0;
    s.dialog->SetTitle("Speed Up Repair").SetContent("Do you want to repair this emergency issue now?")
        .SetGemCost(11).SetAcceptCallback([&] { ++ran; });
    s.dialogObject->SetActive(true);
    EXPECT_EQ(s.dialog->text_title->text, "Speed Up Repair");
    EXPECT_EQ(s.dialog->text_content->text, "Do you want to repair this emergency issue now?");
    EXPECT_EQ(s.dialog->text_evictCost->text, "11");
    // The price row is rebuilt exactly once for this use, which lets the layout follow the width
    // of the new number.
    EXPECT_EQ(eng::LayoutRebuilder::forcedRebuilds(s.dialog->updateRect.get()), 1);

    ASSERT_TRUE(s.dialog->button_confirm->Press());
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(s.shown(s.noGems));
    EXPECT_EQ(s.g.wallet->gems, 10);
    // A paid dialog closes with a delay, so a second is run here to show that a refused one is not
    // closing late.
    s.g.runFor(1);
    EXPECT_TRUE(s.shown(s.dialogObject));

    s.dialog->SetGemCost(1234);  // plain decimal, no separators
    EXPECT_EQ(s.dialog->text_evictCost->text, "1234");
    // The cost now equals the wallet, and having exactly enough is accepted. The callback was not
    // set again, so the refusal before must have kept it.
    s.dialog->SetGemCost(10);
    const int32_t before = s.g.balance("GM");
    s.dialog->button_confirm->Press();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(s.g.wallet->gems, 0);
    s.g.runFor(1);
    EXPECT_FALSE(s.shown(s.dialogObject));
    s.g.settle();
    EXPECT_EQ(s.g.balance("GM"), before - 10);
}

// The limit is 30 seconds, so the dialog must still be there at 29.5 and gone at 30.5. A time
// scale of 0 covers paused game time, in which a limit on scaled time would never run out.
TEST(GemDialog, ItsTimeLimitRunsInRealTimeWhateverTheGameTimeScale) {
    for (float scale : {1.0f, 0.25f, 0.0f}) {
        GemScene s("gem-limit");
        s.w.clock().timeScale = scale;
        s.dialog->SetTimer(30);
        EXPECT_TRUE(s.g.logged("Set timer 30"));
        s.dialogObject->SetActive(true);
        s.g.runFor(29.5);
        EXPECT_TRUE(s.shown(s.dialogObject)) << scale;
        s.g.runFor(1.0);
        EXPECT_FALSE(s.shown(s.dialogObject)) << scale;
    }
}

TEST(GemDialog, ALimitLeftOverFromAnEarlierUseStaysInForce) {
    GemScene s("gem-leftover");
    s.g.wallet->gems = 50;
    s.dialog->SetTimer(10).SetGemCost(5);
    s.dialogObject->SetActive(true);
    s.g.runFor(4);
    s.dialog->OnClick_Confirm();  // paid before the limit: the rest of it stays
    s.g.runFor(1);
    ASSERT_FALSE(s.shown(s.dialogObject));
    // SetTimer is deliberately not called for this second use. Of the 10 seconds at most 10 - 4 =
    // 6 are left, so the dialog closes by itself within the next 6.
    s.dialog->SetTitle("Break lease").SetGemCost(5);
    s.dialogObject->SetActive(true);
    s.g.runFor(6);
    EXPECT_FALSE(s.shown(s.dialogObject));
    // With no limit set and none left over, the dialog stays.
    s.dialog->SetTimer(0);
    s.dialogObject->SetActive(true);
    s.g.runFor(60);
    EXPECT_TRUE(s.shown(s.dialogObject));
}

TEST(ExtraTime, PriceFollowsThePlayerLevel) {
    GemScene s("extra-price");
    // The price is the level plus 4, so level 7 pays 11. It is worked out when the popup opens,
    // which is why the popup is closed and reopened for each level.
    for (auto [level, price, text] : {std::tuple{0, 4, "4"}, {7, 11, "11"}, {20, 24, "24"}}) {
        s.g.wallet->level = level;
        s.openAddTime(false);
        EXPECT_EQ(s.addTime->GemsCost, price);
        EXPECT_EQ(s.addTime->priceText->text, text);
        s.addTimeObject->SetActive(false);
    }
}

TEST(ExtraTime, BuyingAddsTimeUpToTheFullDeadlineAndMarksTheHouse) {
    struct Case {
        float left;
        int secondsToAdd;
        float after;
    };
    // The time left after buying is capped at 300: 10 + 120 gives 130, while 10 + 100000 and 250 +
    // 60 both end at 300.
    for (Case c : {Case{10, 120, 130}, Case{10, 100000, 300}, Case{250, 60, 300}}) {
        GemScene s("extra-buy");
        HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
        s.g.runFor(1.5);
        // Set only after the scene has run for a while, because the running clock would otherwise
        // change the value before the purchase.
        h->mainTimer = c.left;
        h->startMainTimer = false;
        s.addTime->secondsToAdd = c.secondsToAdd;
        // Level 3 makes the price 3 + 4 = 7, which leaves 2 of the 9 gems.
        s.g.wallet->level = 3;
        s.g.wallet->gems = 9;
        const int32_t before = s.g.balance("GM");
        s.openHouseObject->SetActive(true);
        // Recreates the offers screen as the deadline end leaves it, without a way to close it.
        // Buying time has to hide that screen and give the button back.
        eng::SetActiveSelf(s.openHouse->closeButton.get(), false);
        s.openAddTime(true);

        s.addTime->Purchase();
        EXPECT_FLOAT_EQ(h->mainTimer, c.after) << c.secondsToAdd;
        EXPECT_TRUE(h->startMainTimer);
        EXPECT_TRUE(h->isExtraTimeAdded);
        EXPECT_EQ(s.g.wallet->gems, 2);
        EXPECT_FALSE(s.shown(s.openHouseObject));
        EXPECT_TRUE(s.openHouse->closeButton->activeSelf());
        EXPECT_TRUE(s.shown(s.success));
        EXPECT_FALSE(s.shown(s.loading));
        ASSERT_TRUE(s.notes->HasNotification(kTimeIsUp));
        // The reminder must be due when the extended deadline ends, so its time is compared with
        // the current clock plus the new time left.
        EXPECT_NEAR(s.notes->scheduled().at(LocalNotificationManager::GetUniqueId(kTimeIsUp)).fireUtc,
                    s.w.clock().wallUtc() + c.after, 1.0);
        s.g.runFor(1);
        EXPECT_FALSE(s.shown(s.addTimeObject));
        s.g.settle();
        EXPECT_EQ(s.g.balance("GM"), before - 7);
        // A house is stored under its ID, the letter i and its index, as in hg3c1_100001i0.
        const std::string stored = s.g.data()[h->houseID + "i" + std::to_string(h->houseIndex)];
        EXPECT_NE(stored.find("\"isExtraTimeAdded\":true"), std::string::npos);
    }
}

TEST(ExtraTime, TooFewGemsOpenTheNoGemsPopupAndChangeNothing) {
    GemScene s("extra-short");
    HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
    s.g.runFor(1.5);
    h->mainTimer = 10;
    // Level 5 makes the price 9, one gem more than the wallet holds.
    s.g.wallet->level = 5;
    s.g.wallet->gems = 8;
    s.openAddTime(true);
    s.addTime->Purchase();
    EXPECT_TRUE(s.shown(s.noGems));
    EXPECT_EQ(s.g.wallet->gems, 8);
    // An exact comparison works because no time has run since the timer was set.
    EXPECT_FLOAT_EQ(h->mainTimer, 10);
    EXPECT_FALSE(h->isExtraTimeAdded);
    EXPECT_TRUE(s.shown(s.addTimeObject));
    EXPECT_FALSE(s.shown(s.success));
}

TEST(ExtraTime, ARefusedPaymentShowsTheErrorAndKeepsTheTime) {
    GemScene s("extra-refused");
    HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
    s.g.runFor(1.5);
    h->mainTimer = 10;
    s.g.wallet->gems = 20;
    // The payment fails only after the purchase has been applied locally, so the error arrives
    // later and the test has to run until it shows.
    s.g.backend.faults().add("SubtractUserCurrency", 1123, "service unavailable");
    s.openAddTime(false);
    s.addTime->Purchase();
    s.g.runUntil([&] { return s.shown(s.error); });
    EXPECT_TRUE(s.shown(s.error));
    EXPECT_FALSE(s.shown(s.loading));
    // The gems stay spent locally in spite of the refusal: 20 - 4 = 16. The added time is kept as
    // well.
    EXPECT_EQ(s.g.wallet->gems, 16);
    EXPECT_NEAR(h->mainTimer, 130, 1);  // running again since the purchase
    EXPECT_TRUE(h->isExtraTimeAdded);
}

TEST(ExtraTime, DecliningLeadsToTheOffersOnlyAfterTheDeadlineEnd) {
    GemScene s("extra-decline");
    s.addHouse("hg3c1_100001");
    s.g.runFor(1.5);
    s.openAddTime(true);
    s.addTime->CloseToOpenHouse();
    EXPECT_TRUE(s.shown(s.openHouseObject));
    // After the deadline the player has to deal with the offers, so that screen comes up without
    // its close button.
    EXPECT_FALSE(s.openHouse->closeButton->activeSelf());
    s.g.runFor(1);
    EXPECT_FALSE(s.shown(s.addTimeObject));

    // Hidden again so that the second round can tell whether declining reopens it. A popup opened
    // by the player before the deadline must leave it hidden and restore the close button.
    s.openHouseObject->SetActive(false);
    s.openAddTime(false);
    s.addTime->CloseToOpenHouse();
    EXPECT_FALSE(s.shown(s.openHouseObject));
    EXPECT_TRUE(s.openHouse->closeButton->activeSelf());
    s.g.runFor(1);
    EXPECT_FALSE(s.shown(s.addTimeObject));
}

}  // namespace
}  // namespace renovation_test
