/*
 * Hires crews and managers through the cards of the crew screen and checks what that does to the
 * wallet, the house record, the backend data and the neighbouring popups. CardScene adds the hire
 * cards, the workshop and the tier popup to the shared scene, and a hire is then a direct call to
 * Purchase on one card. Its effects on wallet and house are local and immediate, while the backend
 * payment and the closing of the crew screen need simulated time, so checks made before and after
 * the clock is run forward prove different things.
 */
#include <gtest/gtest.h>

#include "engine/prefs.hpp"
#include "game/renovation/fix_upgrade_logic.hpp"
#include "game/renovation/house_workshop_logic.hpp"
#include "game/renovation/worker_manager_logic.hpp"
#include "game_renovation/crew_scene.hpp"

namespace crews_test {
namespace {

using WM = WrokerManager;

// The crew screen with one hire card per kind: crews on the workers tab, managers on the other.
struct CardScene : CrewScene {
    explicit CardScene(const std::string& name) : CrewScene(name) {
        // Kinds are created in the numeric order of WrokerManager, and card() depends on that
        // order to find a card by its kind. Kinds from 7 up are managers and go on the managers
        // tab.
        for (int k = 0; k <= 10; ++k) {
            eng::Object* parent = k >= 7 ? highlights->ManagersContent.get() : highlights->WorkersContent.get();
            eng::Object* c = w.createObject("Card" + std::to_string(k), parent);
            auto* card = c->AddComponent<WorkerManagerLogic>();
            card->wm = static_cast<WrokerManager>(k);
            card->priceText = label(c, "Price");
            card->hiredBadge = hidden(c, "Hired");
            card->loading = loading;
            card->noMoneyPopup = noMoney;
            card->noGemsPopup = noGems;
            card->errorPopup = errorPopup;
            card->renovationScreen = crewScreen;
            card->workshopScreen = workshop;
            card->crewSuggestionPopup = suggestion;
            cards.push_back(card);
        }
        houseWorkshop = workshop->AddComponent<HouseWorkshopLogic>();
        eng::Object* t = hidden(canvas, "Tiers");
        tiers = t->AddComponent<FixUpgradeLogic>();
        tiers->title = label(t, "Title");
        // The workshop answers a job request in one of two ways: with the tier popup when somebody
        // can do the job, or with the crew suggestion when nobody can. The tests below tell the
        // outcomes apart by which of the two is showing.
        houseWorkshop->fixUpgradePopup = tiers;
        houseWorkshop->needMoreWorkers = &suggestion->object();
        panel->houseWorkShopLogicScript = houseWorkshop;
    }
    // The kind serves directly as the index, so roofers, with value 6, are entry 6. The index is
    // not range-checked.
    WorkerManagerLogic* card(WrokerManager k) { return cards[static_cast<size_t>(k)]; }
    std::vector<WorkerManagerLogic*> cards;
    HouseWorkshopLogic* houseWorkshop;
    FixUpgradeLogic* tiers;
};

TEST(CrewScreen, CardsShowThePriceOnTheCurrentHouseAndWhetherHired) {
    CardScene s("crew-cards");
    s.house(1200);
    // One buyer wants the bathroom fixed, which adds a tenth to the price of the crews able to do
    // it. The bathroom specialist costs 200 * 1200 / 1000 = 240 and becomes 264, the handyman goes
    // from 600 to 660, and the floor layers stay at 240.
    s.panel->BuyerRequests->push_back(SharedRequestMap(BuyerRequestMap{{BuyerRequest::fixBathroom, false}}));
    // The floor layers are hired before the screen opens, so their badge has to come from the
    // state of the house and not from a purchase on the card.
    s.panel->UpdateWorkerManagers(WM::floorlayers);
    s.openCrewScreen();
    EXPECT_EQ(s.card(WM::handyman)->priceText->text, "660");
    EXPECT_EQ(s.card(WM::floorlayers)->priceText->text, "240");
    EXPECT_EQ(s.card(WM::bathroomspecialist)->priceText->text, "264");
    EXPECT_TRUE(s.card(WM::floorlayers)->hiredBadge->activeSelf());
    EXPECT_FALSE(s.card(WM::handyman)->hiredBadge->activeSelf());
}

TEST(CrewHire, ACrewIsPaidInCashCountsAsSpentAndIsSavedWithTheHouse) {
    CardScene s("crew-hire");
    HouseBaseValueHolder* h = s.house(1000);
    s.g.wallet->cash = 250000;
    const int32_t spent = h->spentNumber;
    s.openCrewScreen();
    s.card(WM::roofers)->Purchase();

    // No time has run since the purchase, so these checks show that the hire is booked locally
    // without waiting for the backend.
    EXPECT_EQ(s.g.wallet->cash, 250000 - 200);
    EXPECT_EQ(h->spentNumber, spent + 200);
    EXPECT_TRUE(s.panel->IsWorkerManagerActive(WM::roofers));
    EXPECT_TRUE(s.card(WM::roofers)->hiredBadge->activeSelf());
    EXPECT_TRUE(s.workshop->activeSelf());  // nothing suggested: back to the workshop
    s.frames(0.5);
    EXPECT_FALSE(s.crewScreen->activeSelf());
    // The backend balance and the saved house follow the local change, so they are compared only
    // after everything pending has settled.
    s.g.settle();
    EXPECT_EQ(s.g.balance("CH"), 250000 - 200);
    const eng::Json stored = eng::Json::parse(s.g.data()["hg3c1_100001i0"]);
    // The saved hires are two parallel arrays, with the kind in the first and its active flag at
    // the same position in the second. Roofers are stored as 6.
    EXPECT_EQ(stored["activeWorkerManagerEnum"], eng::Json::array({6}));
    EXPECT_EQ(stored["activeWorkerManagerBool"], eng::Json::array({true}));
}

TEST(CrewHire, ShortOfMoneyOrRefusedByTheBackend) {
    {
        CardScene s("crew-poor");
        s.house(1000);
        // Each amount is one short of the price for a floor area of 1000: 200 in cash for the
        // painting crew and 30 gems for the project manager.
        s.g.wallet->cash = 199;
        s.g.wallet->gems = 29;
        s.openCrewScreen();
        s.card(WM::paintingcrew)->Purchase();
        EXPECT_TRUE(s.noMoney->activeSelf());
        s.card(WM::projectmanager)->Purchase();
        EXPECT_TRUE(s.noGems->activeSelf());
        EXPECT_EQ(s.g.wallet->cash, 199);
        EXPECT_EQ(s.g.wallet->gems, 29);
        EXPECT_FALSE(s.panel->IsWorkerManagerActive(WM::paintingcrew));
        EXPECT_FALSE(s.panel->IsWorkerManagerActive(WM::projectmanager));
        // The crew screen closes after a purchase that failed for lack of money as well, not just
        // after a hire.
        s.frames(0.5);
        EXPECT_FALSE(s.crewScreen->activeSelf());
    }
    {
        CardScene s("crew-refused");
        HouseBaseValueHolder* h = s.house(1000);
        s.g.wallet->cash = 250000;
        s.g.backend.faults().add("SubtractUserCurrency", 1123, "service unavailable");
        s.openCrewScreen();
        // A ring is lit first so that localW returning to none shows that the purchase cleared the
        // highlight, even though the payment is refused later.
        s.highlights->HighLightWorker(Workers::roofers);
        s.card(WM::roofers)->Purchase();
        s.g.runUntil([&] { return s.errorPopup->activeSelf(); });
        EXPECT_TRUE(s.errorPopup->activeSelf());
        // What was done locally stays.
        EXPECT_EQ(s.g.wallet->cash, 250000 - 200);
        EXPECT_TRUE(h->activeWorkerManagerDic->at(WM::roofers));
        EXPECT_EQ(s.highlights->localW, Workers::none);
    }
}

TEST(CrewHire, AfterASuggestionTheHireGoesBackToTheSuggestedJob) {
    // Covers both follow-ups: roofers leave the suggested paint job without a crew, while the
    // painting crew is the one that was asked for.
    for (WM hired : {WM::roofers, WM::paintingcrew}) {
        CardScene s("crew-follow-up");
        HouseBaseValueHolder* h = s.house(1000);
        // The running kitchen job, marked as personal below, keeps the player busy. With no
        // painters hired either, the paint job has nobody to do it and leads to the suggestion.
        h->startKitchenTimer = true;
        h->kitchenTimer = 100;
        s.panel->isPersonalTaskActive = true;
        s.g.wallet->cash = 250000;
        s.houseWorkshop->FixUpgradeButton("Paint");
        ASSERT_TRUE(s.suggestion->object().activeSelf());
        s.suggestion->ConfirmButton();
        // Hidden by hand, so that a suggestion showing after the purchase can only have been
        // reopened by it.
        s.suggestion->object().SetActive(false);
        s.w.frame(1.0 / 30);

        s.card(hired)->Purchase();
        const bool paintCrew = hired == WM::paintingcrew;
        EXPECT_EQ(s.tiers->object().activeSelf(), paintCrew);
        EXPECT_EQ(s.suggestion->object().activeSelf(), !paintCrew);
        // The roofers' hire must not replace the crew being asked for: the suggestion that comes
        // back still names the painting crew.
        EXPECT_EQ(s.suggestion->w, Workers::paintingCrew);
        if (paintCrew) {
            EXPECT_EQ(s.tiers->title->text, "Paint");
        }
        EXPECT_FALSE(s.workshop->activeSelf());
        EXPECT_EQ(s.highlights->localW, Workers::none);
    }
}

TEST(CrewHire, OnlyTheFirstManagerEverLeavesTheWorkshopClosed) {
    CardScene s("crew-managers");
    HouseBaseValueHolder* h = s.house(1000);
    // Enough for both managers on 1000 of floor area: 50 - 30 = 20 after the project manager, then
    // 20 - 10 = 10 after the landscape architect.
    s.g.wallet->gems = 50;
    s.openCrewScreen();
    s.card(WM::projectmanager)->Purchase();
    EXPECT_EQ(s.g.wallet->gems, 20);
    EXPECT_TRUE(s.panel->IsWorkerManagerActive(WM::projectmanager));
    EXPECT_FALSE(s.workshop->activeSelf());
    // The first manager hire sets this pref to 1. The second hire finds it set and returns to the
    // workshop, as a crew hire does.
    EXPECT_EQ(eng::Prefs::GetInt("managersTutClose", 0), 1);
    s.frames(0.5);
    EXPECT_FALSE(s.crewScreen->activeSelf());

    s.openCrewScreen();
    s.card(WM::landscapearch)->Purchase();
    EXPECT_EQ(s.g.wallet->gems, 10);
    EXPECT_TRUE(s.workshop->activeSelf());
    EXPECT_EQ(h->spentNumber, 80000);  // managers do not count as spent
}

TEST(CrewHire, APersonalJobFinishedWithGemsFreesThePlayerForTheNextCrewlessJob) {
    CardScene s("crew-personal-finish");
    HouseBaseValueHolder* h = s.house(1000);
    h->startBathroomTimer = true;
    h->bathroomTimer = 300;
    s.panel->isPersonalTaskActive = true;
    s.g.wallet->gems = 50;
    s.houseWorkshop->FixUpgradeButton("Paint");
    ASSERT_TRUE(s.suggestion->object().activeSelf());
    s.suggestion->object().SetActive(false);

    // The order matters: FinishTaskButton points the finish popup at this personal job, and
    // PurchaseButton then pays for it.
    s.icon(WM::bathroomspecialist, true)->FinishTaskButton();
    s.finish->PurchaseButton();
    EXPECT_FALSE(s.panel->isPersonalTaskActive);
    // The personal flag drops with the purchase itself, while the timer flag of the job is checked
    // after one more frame.
    s.w.frame(1.0 / 30);
    EXPECT_FALSE(h->startBathroomTimer);
    s.houseWorkshop->FixUpgradeButton("Paint");
    EXPECT_TRUE(s.tiers->object().activeSelf());
    EXPECT_FALSE(s.suggestion->object().activeSelf());
}

TEST(CrewHire, NineIconsOnTheStripStopTheNextHireWhateverTheyAre) {
    enum class Ninth { none, working, manager, leaving };
    for (Ninth ninth : {Ninth::none, Ninth::working, Ninth::manager, Ninth::leaving}) {
        CardScene s("crew-limit");
        HouseBaseValueHolder* h = s.house(1000);
        // Long timers keep these five jobs from finishing during the test, so the only icon that
        // can be on its way out is the ninth.
        h->paintTimer = h->flooringTimer = h->bathroomTimer = h->kitchenTimer = h->roofTimer = 500;
        s.g.wallet->cash = 250000;
        for (WM k : {WM::paintingcrew, WM::floorlayers, WM::bathroomspecialist, WM::kitchenspecialist, WM::roofers,
                     WM::projectmanager, WM::generalcontractor, WM::arch})
            s.icon(k);
        if (ninth == Ninth::working) s.icon(WM::handyman, false, HandyManType::handymanKitchen);
        if (ninth == Ninth::manager) s.icon(WM::landscapearch);
        if (ninth == Ninth::leaving) {
            // A job of half a second is over well within the 1.2 seconds run below, and its icon
            // still has to count towards the limit while it leaves.
            h->curbTimer = 0.5f;
            s.icon(WM::landscaper);
            s.frames(1.2);  // done and on its way out
            ASSERT_EQ(s.hud->GetActiveHUDElementsCount(), 9);
        }
        s.openCrewScreen();
        s.card(WM::landscaper)->Purchase();
        // Eight icons leave room for one more hire. With nine the hire is refused before any cash
        // is taken, whether the ninth is a working crew, a manager or an icon that is leaving.
        const bool refused = ninth != Ninth::none;
        EXPECT_EQ(s.panel->IsWorkerManagerActive(WM::landscaper), !refused) << static_cast<int>(ninth);
        EXPECT_EQ(s.suggestion->object().activeSelf(), refused) << static_cast<int>(ninth);
        if (refused) {
            EXPECT_EQ(s.suggestion->body->text, "You can only hire 9 people at a time.");
            EXPECT_TRUE(s.suggestion->okButton->activeSelf());
            EXPECT_EQ(s.g.wallet->cash, 250000);
        }
    }
}

}  // namespace
}  // namespace crews_test
