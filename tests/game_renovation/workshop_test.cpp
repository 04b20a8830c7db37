/*
 * Checks how renovation jobs on a house are timed, priced, staffed, paid for and started. A test
 * buys a house and sets hires, floor area or spec values. It then starts a job directly or goes
 * the player's way: FixUpgradeButton checks that the job is allowed and opens the tier panel, and
 * PurchaseButton takes the money and starts the house's timer. The hires dictionary and the
 * personal-task flag sit on the shared panel and not on a house, so loops that change them reset
 * them between cases. Prices and timers are cut to whole numbers, which the expected values rely
 * on.
 */
#include "workshop_fixture.hpp"

#include "engine/format.hpp"
#include "game/renovation/workshop_specs.hpp"

namespace workshop_test {
namespace {

using WM = WrokerManager;

// The upper bound of a band is inclusive: 1,200 still takes 60 s for a fix and 1,201 takes 70. An
// area below 1,000 gets the same figures as one above 2,200, so 999 expects 110 and not 60.
TEST_F(WorkshopWorld, BaseDurationsFollowTheFloorArea) {
    buy("hr1c1_000001", 50000);
    struct Case {
        int32_t space;
        int32_t standard, improved, highend;
    };
    const Case cases[] = {{1000, 60, 120, 180},  {1200, 60, 120, 180},  {1201, 70, 130, 190}, {1600, 70, 130, 190},
                          {1601, 80, 140, 200},  {1900, 80, 140, 200},  {1901, 90, 150, 210}, {2200, 90, 150, 210},
                          {2201, 110, 170, 240}, {9000, 110, 170, 240}, {999, 110, 170, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        panel->space = c.space;
        workshop->Refresh();
        EXPECT_EQ(workshop->standardRequiredTime, c.standard);
        EXPECT_EQ(workshop->improvedRequiredTime, c.improved);
        EXPECT_EQ(workshop->highendRequiredTime, c.highend);
    }
}

// Each job on a fresh house: the notifications keep the workshop's duration, the record's
// timer has the project manager and general contractor steps on top.
TEST_F(WorkshopWorld, DurationStepsAreTakenInOrderAndTruncatedEachTime) {
    struct Case {
        const char* spec;
        SpecsTimerType type;
        PurchaseType tier;
        int32_t space;
        std::vector<WM> hires;
        // The two durations differ only where a project manager or general contractor is hired. In
        // the paint case the crew brings 60 down to 48, which the notification keeps, and the
        // other two bring the house's own timer down to 16.
        double notified;
        float timer;
        WM icon;
        HandyManType handy;
        bool personal;
    };
    // The crew step takes a fifth off the base, so 60 becomes 48 and 120 becomes 96; arch then
    // takes a quarter, 96 to 72 for the kitchen. Curb appeal at 1,500 starts from 130, drops to
    // 104 with the landscaper, and the two further steps, with fractions cut, leave 54.
    const Case cases[] = {
        {"Paint", SpecsTimerType::paint, PurchaseType::standard, 1100,
         {WM::paintingcrew, WM::projectmanager, WM::generalcontractor}, 48, 16, WM::paintingcrew, HandyManType::none,
         false},
        {"Curb Appeal", SpecsTimerType::curb, PurchaseType::improved, 1500,
         {WM::landscaper, WM::landscapearch, WM::arch}, 54, 54, WM::landscaper, HandyManType::none, false},
        // The specialist wins over the handyman, and the crew step is taken once.
        {"Flooring", SpecsTimerType::flooring, PurchaseType::standard, 1100, {WM::floorlayers, WM::handyman}, 48, 48,
         WM::floorlayers, HandyManType::none, false},
        {"Kitchen", SpecsTimerType::kitchen, PurchaseType::improved, 1100, {WM::handyman, WM::arch}, 72, 72,
         WM::handyman, HandyManType::handymanKitchen, false},
        // Alone: no crew step, and roofs have no manager step of their own.
        {"Roof", SpecsTimerType::roof, PurchaseType::highend, 2201, {WM::arch, WM::landscapearch}, 240, 240,
         WM::roofers, HandyManType::none, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        HouseBaseValueHolder* h = buy("hr1c1_00000" + std::to_string(++n), 50000);
        // The flag outlives the house it was set for. Without this reset the check at the end of
        // the loop could see an earlier job's flag and not the one this case set.
        panel->isPersonalTaskActive = false;
        hud->CleanCurrentHouseHUD();
        frames(15);  // the icons' way out
        hire({});
        for (WM k : c.hires) (*panel->currentActiveWorkerManagerDic)[k] = true;
        panel->space = c.space;
        workshop->Refresh();
        start(c.spec, c.tier);

        const WorkshopSpec& texts = workshopSpec(c.type);
        EXPECT_NEAR(notificationIn(c.tier == PurchaseType::standard ? texts.fixDone : texts.upgradeDone), c.notified,
                    0.5);
        // Indexed by the numeric value of SpecsTimerType, so the order here must match that enum.
        // A moved enumerator would make the test read another spec's timer.
        const float timers[6] = {h->paintTimer,   h->flooringTimer, h->bathroomTimer,
                                 h->kitchenTimer, h->roofTimer,     h->curbTimer};
        EXPECT_EQ(timers[static_cast<int>(c.type)], c.timer);
        // The crew's hired managers follow its icon.
        const auto icons = hud->icons();
        ASSERT_FALSE(icons.empty());
        EXPECT_EQ(icons[0]->ht, c.icon);
        // A handyman standing in for the specialist is told apart by the room in hmt. Where a
        // specialist is hired, or the player works alone, it stays none.
        EXPECT_EQ(icons[0]->hmt, c.handy);
        EXPECT_EQ(icons[0]->isPersonal, c.personal);
        EXPECT_EQ(panel->isPersonalTaskActive, c.personal);
        // Comparing the roof flag in every case works because the roof is the one personal job in
        // the table. A personal case for another spec would need that spec's own flag.
        EXPECT_EQ(h->isPersonalRoof, c.personal);
    }
}

// The gain counts steps of 25 from the band the value is in up to the chosen tier. A value of 25
// is still in the lowest band, so improved gives 2 × 25 = 50, while 26 is past it and gets 25.
// High-end splits in the same way between 50 and 51.
TEST_F(WorkshopWorld, GainDependsOnTierAndHowFarTheSpecAlreadyIs) {
    struct Case {
        float value;
        PurchaseType tier;
        float gain;
    };
    // D 25, S 50, I 75.
    const Case cases[] = {{20, PurchaseType::standard, 25}, {25, PurchaseType::improved, 50},
                          {26, PurchaseType::improved, 25}, {25, PurchaseType::highend, 75},
                          {50, PurchaseType::highend, 50},  {51, PurchaseType::highend, 25}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " tier " << static_cast<int>(c.tier));
        HouseBaseValueHolder* h = buy("hr1c1_10000" + std::to_string(++n), 50000);
        // Nobody is hired here, so a job takes the player's single personal slot. Clearing the
        // flag frees it for the next case's house.
        panel->isPersonalTaskActive = false;
        workshop->paintValue = c.value;
        start("Paint", c.tier);
        EXPECT_EQ(h->paintAddedAmount, c.gain);
        EXPECT_TRUE(h->startPaintTimer);
        EXPECT_TRUE(workshop->timerPaintButton->activeSelf());
    }
}

// The multiplier of 450 gives a third, a half and the whole: 150, 225 and 450. A matching crew
// adds a tenth and the discount takes off three tenths, with the fraction dropped after each step.
// So 225 becomes 247 and then 172, where cutting only once, from 173.25, would give 173.
TEST_F(WorkshopWorld, TierPricesTakeTheCrewSurchargeThenTheArchitectDiscountOnUpgrades) {
    buy("hr1c1_000001", 50000);  // part multiplier 450
    struct Case {
        float value;
        std::vector<WM> hires;
        int32_t standard, improved, highend;
    };
    // The discount follows the spec's value and not the tier. At 30 even the standard price falls
    // to 105, while at 25 the job is still a fix and all three prices stay full.
    const Case cases[] = {
        {20, {}, 150, 225, 450},
        {20, {WM::paintingcrew}, 165, 247, 495},
        {20, {WM::arch}, 150, 225, 450},  // a fix gets no discount
        {25, {WM::arch}, 150, 225, 450},
        {30, {WM::arch}, 105, 157, 315},
        {30, {WM::paintingcrew, WM::arch}, 115, 172, 346},
        {30, {WM::floorlayers, WM::handyman}, 150, 225, 450},  // not the painters' crew
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.hires.size() << " hires");
        panel->currentActiveWorkerManagerDic->clear();
        for (WM k : c.hires) (*panel->currentActiveWorkerManagerDic)[k] = true;
        workshop->paintValue = c.value;
        workshop->FixUpgradeButton("Paint");
        // All three prices are worked out at each opening, even the standard one at a value of 30,
        // where its button is hidden.
        EXPECT_EQ(tiers->standardPrice, c.standard);
        EXPECT_EQ(tiers->improvedPrice, c.improved);
        EXPECT_EQ(tiers->high_endPrice, c.highend);
        EXPECT_EQ(tiers->improvedPriceText->text, eng::formatN0(c.improved));
        EXPECT_EQ(tiers->title->text, "Paint");
        EXPECT_EQ(workshop->st, WorkshopSpecsType::paint);
        EXPECT_TRUE(tiers->object().activeSelf());
    }
    // Indoor specs take the surcharge for a handyman too.
    panel->currentActiveWorkerManagerDic->clear();
    hire({WM::handyman});
    workshop->FixUpgradeButton("Bathroom");
    EXPECT_EQ(tiers->standardPrice, 165);
}

// Both 25 and 50 belong to the lower band. At 25 all tiers are offered under FIX; at 25.01 the
// standard tier goes and the label turns to UPGRADE; past 50 only high-end is left. At 98 the max
// mark appears as well, but the high-end button stays.
TEST_F(WorkshopWorld, TiersAndLabelsSplitExactlyAtTheBounds) {
    buy("hr1c1_000001", 50000);
    struct Case {
        float value;
        bool standard, improved, highend;
        const char* label;
    };
    const Case cases[] = {{0.5f, true, true, true, "FIX"},         {25, true, true, true, "FIX"},
                          {25.01f, false, true, true, "UPGRADE"}, {50, false, true, true, "UPGRADE"},
                          {50.01f, false, false, true, "UPGRADE"}, {98, false, false, true, "UPGRADE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        panel->UpdateWorkshopValues(c.value, 0, 0, 0, 0, 0, panel->currentHouseIndex);
        workshop->FixUpgradeButton("Paint");
        EXPECT_EQ(tiers->standardButton->activeSelf(), c.standard);
        EXPECT_EQ(tiers->improvedButton->activeSelf(), c.improved);
        EXPECT_EQ(tiers->highendButton->activeSelf(), c.highend);
        EXPECT_EQ(workshop->paintButtonText->text, c.label);
        EXPECT_EQ(workshop->paintMax->activeSelf(), c.value >= 98);
    }
    // Nothing done yet leaves the buttons as the last spec had them.
    panel->UpdateWorkshopValues(0, 0, 0, 0, 0, 0, panel->currentHouseIndex);
    // The case before, 98, left only high-end showing. Were zero handled like other values up to
    // 25, the standard button would come back, so its absence proves that nothing was touched.
    workshop->FixUpgradeButton("Paint");
    EXPECT_FALSE(tiers->standardButton->activeSelf());
    EXPECT_TRUE(tiers->highendButton->activeSelf());
}

// The player can do one job in person across all houses, so the paint job on the first house makes
// jobs on the second need a worker. A refusal opens the crew suggestion in place of the tier
// panel, and an unknown spec name opens neither.
TEST_F(WorkshopWorld, OnePersonalTaskForTheWholeGameAndCrewsForTheRest) {
    HouseBaseValueHolder* a = buy("hr1c1_000001", 50000);
    HouseBaseValueHolder* b = buy("hr1c1_000002", 50000);
    a->MakeThisHouseCurrent();
    start("Paint", PurchaseType::standard);
    ASSERT_TRUE(a->isPersonalPaint);
    b->MakeThisHouseCurrent();

    struct Case {
        const char* spec;
        std::vector<WM> hires;
        bool allowed;
        const char* missing;  // shown by the crew suggestion, or null for no popup
        Workers highlighted;
    };
    const Case cases[] = {
        {"Flooring", {}, false, "Floor Layers or Handyman", Workers::floorLayers},
        {"Flooring", {WM::handyman}, true, nullptr, Workers::none},
        {"Paint", {WM::handyman}, false, "Painting Crew", Workers::paintingCrew},
        {"Curb Appeal", {WM::landscaper}, true, nullptr, Workers::none},
        {"Roof", {WM::landscaper}, false, "Roofers", Workers::roofers},
        {"Attic", {WM::roofers}, false, nullptr, Workers::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        panel->currentActiveWorkerManagerDic->clear();
        for (WM k : c.hires) (*panel->currentActiveWorkerManagerDic)[k] = true;
        // Popups and highlight keep their state between calls. Without the reset, an allowed case
        // would still show the suggestion from a refused one before it.
        suggestion->object().SetActive(false);
        suggestion->w = Workers::none;
        tiers->object().SetActive(false);
        workshop->FixUpgradeButton(c.spec);
        EXPECT_EQ(tiers->object().activeSelf(), c.allowed);
        EXPECT_EQ(suggestion->object().activeSelf(), c.missing != nullptr);
        if (c.missing) {
            EXPECT_EQ(suggestion->body->text, c.missing);
        }
        EXPECT_EQ(suggestion->w, c.highlighted);
    }

    // The player is free again once the job on the first house is done.
    panel->currentActiveWorkerManagerDic->clear();
    // 31 frames of 2 s make 62 s, just past the 60 s of a paint fix without a crew.
    frames(31, 2.0);
    EXPECT_FALSE(a->startPaintTimer);
    EXPECT_FALSE(panel->isPersonalTaskActive);
    EXPECT_TRUE(workshop->IsEligibleToFixUpgrade("Paint"));
    // A crew's job on this house is other work under way too.
    hire({WM::roofers});
    start("Roof", PurchaseType::standard);
    EXPECT_FALSE(panel->isPersonalTaskActive);
    // The personal flag is off, so the refusal comes from the roof job running on this same house.
    // The call also fills in the suggestion, so its text can be checked without pressing a button.
    EXPECT_FALSE(workshop->IsEligibleToFixUpgrade("Kitchen"));
    EXPECT_EQ(suggestion->body->text, "Kitchen Specialist or Handyman");
}

// With their crews the jobs take four fifths of 60 and 180, which is 48 and 144; the roof's later
// end does not move the value notice away from 48. The offer notice depends on the buyers'
// requests: with none it is absent, read as -1, and a request for a kitchen fix brings it at the
// end of the kitchen job.
TEST_F(WorkshopWorld, TheSharedNotificationIsNotScheduledTwice) {
    buy("hr1c1_000001", 50000);
    for (auto& map : *panel->BuyerRequests) map->clear();  // nobody asks for anything
    hire({WM::paintingcrew, WM::roofers});
    start("Paint", PurchaseType::standard);  // 48 s
    start("Roof", PurchaseType::highend);    // 144 s
    EXPECT_NEAR(notificationIn("The value of your house went up!"), 48, 0.5);
    EXPECT_NEAR(notificationIn("Roof upgrade is complete!"), 144, 0.5);
    EXPECT_EQ(notificationIn("You have a new offer!"), -1);

    (*panel->BuyerRequests)[0]->insert({BuyerRequest::fixKitchen, true});
    hire({WM::kitchenspecialist});
    start("Kitchen", PurchaseType::standard);
    EXPECT_NEAR(notificationIn("You have a new offer!"), 48, 0.5);
}

// Improved costs 225 against 200 in hand. The tier is remembered in pt and the popup opens, but no
// timer starts and neither the wallet nor the house's totals change. Standard at 150 then goes
// through.
TEST_F(WorkshopWorld, PayingStartsTheWorkAndShortCashOnlyChoosesTheTier) {
    HouseBaseValueHolder* h = buy("hr1c1_000001", 50000);
    const int32_t spent = h->spentNumber, repairs = h->totalRepairsAmount;
    eng::Object* ws = &workshop->object();

    wallet->cash = 200;
    workshop->FixUpgradeButton("Paint");
    tiers->PurchaseButton("improved");  // 225
    EXPECT_EQ(workshop->pt, PurchaseType::improved);
    EXPECT_TRUE(noMoney->activeSelf());
    EXPECT_FALSE(tiers->object().activeSelf());
    EXPECT_FALSE(h->startPaintTimer);
    EXPECT_EQ(wallet->cash, 200);
    EXPECT_EQ(h->spentNumber, spent);

    // The failed purchase closed the tier panel, so it has to be opened again before another tier
    // can be chosen.
    workshop->FixUpgradeButton("Paint");
    tiers->PurchaseButton("standard");  // 150
    EXPECT_EQ(wallet->cash, 50);
    EXPECT_EQ(h->spentNumber, spent + 150);
    EXPECT_EQ(h->totalRepairsAmount, repairs + 150);
    EXPECT_TRUE(h->startPaintTimer);
    EXPECT_EQ(h->paintTimer, 60);
    EXPECT_TRUE(h->isPersonalPaint);
    EXPECT_TRUE(panel->isPersonalTaskActive);
    EXPECT_FALSE(tiers->object().activeSelf());
    EXPECT_FALSE(ws->activeSelf());
    // The first purchase is the tutorial's game play step.
    EXPECT_EQ(eng::Prefs::GetInt("tut_HUD", 0), 1);
}

// The work is not held back for the reply: a refusal only shows the error, and a job that a
// running delay holds shows that delay at once.
TEST_F(WorkshopWorld, ARefusedPaymentKeepsTheWorkAndAHeldJobShowsItsDelay) {
    HouseBaseValueHolder* h = buy("hr1c1_000001", 50000);
    eng::Object* rainPopup = world.createObject("RainPopup");
    rainPopup->SetActive(false);
    gc->rainPopup = rainPopup;
    gc->isRaining = true;
    backend.faults().add("SubtractUserCurrency", plat::BackendError::ServiceUnavailable);

    wallet->cash = 1000;
    workshop->FixUpgradeButton("Roof");
    tiers->PurchaseButton("standard");  // 150
    EXPECT_TRUE(h->startRoofTimer);
    EXPECT_TRUE(rainPopup->activeSelf());
    // The server's reply is not in yet, so the error popup must still be closed although the roof
    // timer already runs. Pumping lets the refusal arrive.
    EXPECT_FALSE(tiers->errorPopup->activeSelf());
    pumpUntil([&] { return tiers->errorPopup->activeSelf(); });
    EXPECT_TRUE(tiers->errorPopup->activeSelf());
    // The 150 was taken from the local wallet at the purchase, and the refusal does not put it
    // back.
    EXPECT_EQ(wallet->cash, 850);
    EXPECT_TRUE(h->startRoofTimer);

    // Indoor work goes on under the rain.
    rainPopup->SetActive(false);
    // The roof job is still running on this house, so the kitchen is only allowed with a worker of
    // its own.
    hire({WrokerManager::kitchenspecialist});
    workshop->FixUpgradeButton("Kitchen");
    tiers->PurchaseButton("standard");
    EXPECT_TRUE(h->startKitchenTimer);
    EXPECT_FALSE(rainPopup->activeSelf());
}

}  // namespace
}  // namespace workshop_test
