/*
 * Checks buying a house from the listing, from the Buy button through the choice of sale or rent
 * to the backend, and the purpose screen by itself. Buy opens the purpose screen; the choice made
 * there lowers the wallet, creates the house and queues two requests, one for the currency and one
 * for the house record. The outbox keeps the purchase in the device's preferences until both
 * halves are settled, so retries and restarts are tested through it. Later tests cover what sold
 * houses and notes of earlier payments do to the next purchase. The wallet changes at once but the
 * backend follows later, so tests settle before reading balances or stored data.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/prefs.hpp"
#include "game/market/paid_purchase.hpp"
#include "game/market/purchase_outbox.hpp"
#include "market_scene.hpp"

namespace market_test {
namespace {

// A listing of three predicted entries, the player holding the backend's starting cash.
struct PurchaseScene : ListingScene {
    // Pictures, predictions, cash and level are set before BeginGameScene, which builds the
    // listing from them. The second of the three entries is used, so a replacement put at either
    // end of the list would be noticed. Its price is raised to the whole starting cash, which
    // makes one unit less too little.
    explicit PurchaseScene(const std::string& name) : ListingScene(name) {
        for (const char* k : {"hg3c2", "hr5c4", "hg2c1"}) pictureFor(k);
        prediction->predictedValuesBuffer = {"hg3c2", "hr5c4", "hg2c1"};
        g.wallet->cash = kStartingCash;
        g.wallet->levelHouseGeneration = 6;
        gc->BeginGameScene();
        entry = shownEntries().at(1);
        entry->price = kStartingCash;
    }
    // The newest house is at the back of the list; null means nothing has been bought or no house
    // is left in progress.
    HouseBaseValueHolder* bought() const {
        if (panel->activeHouses.empty()) return nullptr;
        return panel->activeHouses.back()->GetComponent<HouseBaseValueHolder>();
    }
    // Has to match the balance a new player gets from the backend, because tests compare the two:
    // an exact purchase must bring both to 0.
    static constexpr int32_t kStartingCash = 250000;
    // Points into the listing, where a bought entry is destroyed about 0.7 s after the purchase.
    // Don't use it after running the scene longer than that.
    HouseAttributesLogic* entry;
};

TEST(HousePurchase, ExactCashBuysTheHouseAndLeavesNothing) {
    PurchaseScene s("buy-exact");
    const std::string id = s.entry->houseID;
    // A Ref turns false when its object is destroyed, so the removal can be checked below without
    // touching a dead pointer.
    const eng::Ref<HouseAttributesLogic> entry(s.entry);
    const int position = s.entry->object().GetSiblingIndex();
    s.entry->BuyHouseButton();
    EXPECT_EQ(s.g.wallet->cash, PurchaseScene::kStartingCash);  // spent only with the choice
    EXPECT_TRUE(s.g.client.of("SubtractUserCurrency").empty());
    EXPECT_FALSE(s.noMoney->activeSelf());
    EXPECT_FALSE(s.listing->activeSelf());
    ASSERT_TRUE(s.purpose->activeSelf());
    EXPECT_EQ(s.purposeLogic->currentHouseId, id);
    EXPECT_EQ(s.purposeLogic->text_houseValue->text, s.entry->housePrice->text);
    EXPECT_TRUE(s.select->activeSelf());
    EXPECT_FALSE(s.term->activeSelf());
    EXPECT_TRUE(s.panel->activeHouses.empty());  // nothing is bought until the purpose is chosen

    s.sale->Press();
    EXPECT_EQ(s.g.wallet->cash, 0);
    HouseBaseValueHolder* h = s.bought();
    ASSERT_TRUE(h);
    EXPECT_EQ(&h->object(), s.houseBase);  // the template itself serves the first house
    EXPECT_FALSE(h->isTemplate);
    EXPECT_EQ(h->houseID, id);
    EXPECT_FALSE(s.rentals->IsThisHouseForRent(id));
    EXPECT_EQ(h->housePrice, PurchaseScene::kStartingCash);
    // An ordinary entry gives a house worth 90 percent of its price: 250000 becomes 225000.
    EXPECT_EQ(h->valueNumber, 225000);
    EXPECT_EQ(h->houseAddress, s.entry->houseAddress->text);
    EXPECT_TRUE(h->startMainTimer);
    EXPECT_EQ(h->mainTimer, 300);
    EXPECT_EQ(s.gc->lastHousePrice, PurchaseScene::kStartingCash);

    // The replacement takes the bought entry's place (level 5 is within the load-time level).
    EXPECT_EQ(s.gc->houselevel, 5);
    EXPECT_EQ(s.gc->houseColor, 1);
    EXPECT_EQ(s.gc->temp->GetSiblingIndex(), position);
    s.g.runFor(0.8);
    EXPECT_FALSE(entry);  // gone 0.7 s after the purchase
    EXPECT_EQ(s.shownEntries().size(), 3u);

    // The wallet and the house were already right without the backend. After settling, its balance
    // agrees, one subtraction was sent, and the outbox has dropped both its entry and its
    // preferences key.
    s.g.settle();
    EXPECT_EQ(s.g.balance("CH"), 0);
    EXPECT_EQ(s.g.client.of("SubtractUserCurrency").size(), 1u);
    EXPECT_TRUE(s.g.data().count(h->StorageKey()));
    EXPECT_TRUE(PurchaseOutbox::Instance()->pending().empty());
    EXPECT_FALSE(eng::Prefs::HasKey(PurchaseOutbox::kPrefsKey));
    EXPECT_TRUE(s.g.logged("SubtractCurrencySuccess"));
    EXPECT_TRUE(s.g.logged("HouseBoughtSuccess"));
}

TEST(HousePurchase, TooLittleCashShowsTheNoMoneyPopupAndSpendsNothing) {
    PurchaseScene s("buy-short");
    // Opened by hand to show that a refused Buy closes the details screen along with the listing.
    s.details->SetActive(true);
    s.g.wallet->cash = PurchaseScene::kStartingCash - 1;
    s.entry->BuyHouseButton();
    EXPECT_TRUE(s.noMoney->activeSelf());
    EXPECT_FALSE(s.listing->activeSelf());
    EXPECT_FALSE(s.details->activeSelf());
    EXPECT_FALSE(s.purpose->activeSelf());
    EXPECT_EQ(s.g.wallet->cash, PurchaseScene::kStartingCash - 1);
    EXPECT_TRUE(s.g.client.of("SubtractUserCurrency").empty());
}

TEST(HousePurchase, ARefusedSubtractionShowsTheErrorAndThePurchaseGoesOn) {
    PurchaseScene s("buy-refused");
    // Code 2009 stands for a refusal that is final, unlike the 1123 used in the retry tests. The
    // purchase leaves the outbox although the backend never took the money, so the wallet says 0
    // while the backend still holds 250000, and the house is stored all the same.
    s.g.backend.faults().add("SubtractUserCurrency", 2009, "out of range");
    s.entry->BuyHouseButton();
    s.sale->Press();
    EXPECT_EQ(s.g.wallet->cash, 0);  // lowered at once, not put back
    ASSERT_TRUE(s.g.runUntil([&] { return s.g.logged("SubtractCurrencyFailed error: out of range"); }));
    EXPECT_TRUE(eng::Log::contains("SubtractCurrencyFailed error: out of range", eng::LogLevel::Error));
    EXPECT_TRUE(s.errorPopup->activeSelf());
    EXPECT_FALSE(s.miniLoading->activeSelf());
    ASSERT_TRUE(s.bought());
    // Runs past one full retry interval, so a resend would have shown up in the request count.
    s.g.runFor(PurchaseOutbox::kRetrySeconds + 1);
    EXPECT_EQ(s.g.client.of("SubtractUserCurrency").size(), 1u);  // refused for good: not sent again
    EXPECT_EQ(s.g.balance("CH"), PurchaseScene::kStartingCash);
    EXPECT_TRUE(s.g.data().count(s.bought()->StorageKey()));
    EXPECT_TRUE(PurchaseOutbox::Instance()->pending().empty());
}

// A passing failure of either half of the purchase is sent again until it is taken, and a
// retry never charges twice.
TEST(HousePurchase, APassingFailureIsSentAgainUntilTaken) {
    // The fault strikes twice and then clears. Settling uses up the first failure, leaving one,
    // and the outbox still holds the purchase.
    for (const char* operation : {"SubtractUserCurrency", "UpdateUserData"}) {
        SCOPED_TRACE(operation);
        PurchaseScene s(std::string("buy-retry-") + operation);
        s.g.backend.faults().add(operation, 1123, "service unavailable", 2);
        s.entry->BuyHouseButton();
        s.sale->Press();
        ASSERT_TRUE(s.bought());
        const std::string key = s.bought()->StorageKey();
        s.g.settle();
        EXPECT_EQ(s.g.backend.faults().remaining(operation), 1);
        EXPECT_EQ(PurchaseOutbox::Instance()->pending().size(), 1u);
        ASSERT_TRUE(s.g.runUntil([&] { return PurchaseOutbox::Instance()->pending().empty(); }));
        EXPECT_EQ(s.g.balance("CH"), 0);
        EXPECT_TRUE(s.g.data().count(key));
        // A failing subtraction is sent three times, two failures and one success. When the record
        // update is what fails, the subtraction has already been taken and must stay at one
        // request, or the player would be charged again.
        EXPECT_EQ(s.g.client.of("SubtractUserCurrency").size(), std::string(operation) == "UpdateUserData" ? 1u : 3u);
        EXPECT_EQ(s.g.wallet->cash, 0);
        EXPECT_FALSE(eng::Prefs::HasKey(PurchaseOutbox::kPrefsKey));
    }
}

// The device keeps an unacknowledged purchase: the next start shows the house from what it
// kept, lowers the balance the load read, and sends both halves again.
TEST(HousePurchase, AnUnsentPurchaseIsRestoredAndSentAfterARestart) {
    // Declared outside the block because the first scene must be destroyed before the second is
    // built, and just these two strings carry over.
    std::string kept, key;
    {
        PurchaseScene s("unsent-first");
        // A thousand failures each means neither half can get through while this scene lives, so
        // the purchase stays in the preferences.
        for (const char* op : {"SubtractUserCurrency", "UpdateUserData"})
            s.g.backend.faults().add(op, 1123, "disk full", 1000);
        s.entry->BuyHouseButton();
        s.sale->Press();
        key = s.bought()->StorageKey();
        s.g.settle();
        kept = eng::Prefs::GetString(PurchaseOutbox::kPrefsKey);
        ASSERT_NE(kept, "");
        EXPECT_FALSE(s.g.data().count(key));
    }
    PurchaseScene s("unsent-restart");  // another player on a fresh backend: the kept one is this
    s.g.settle();
    s.g.runFor(0.1);  // the scene's own load is in
    eng::Json stored = eng::Json::parse(kept);
    // A kept purchase belongs to one player, and the second scene signs in as another, so the
    // stored entries are rewritten to the new player's ID.
    for (auto& p : stored["purchases"]) p["player"] = s.g.client.playerId();
    eng::Prefs::SetString(PurchaseOutbox::kPrefsKey, stored.dump());
    // The running outbox started before the text was put back. Destroying it and letting 0.1 s
    // pass makes the next one start from the stored purchases, as after a real restart.
    s.g.world.Destroy(PurchaseOutbox::Instance()->objectPtr());
    s.g.runFor(0.1);
    s.gc->GetPendingHouses();
    ASSERT_TRUE(s.g.runUntil([&] { return s.bought() != nullptr; }));
    EXPECT_EQ(s.bought()->StorageKey(), key);
    ASSERT_TRUE(s.g.runUntil([&] { return PurchaseOutbox::Instance()->pending().empty(); }));
    // The load reads a balance of 250000 from the fresh backend, and the kept purchase takes its
    // 250000 off again.
    EXPECT_EQ(s.g.wallet->cash, 0);
    EXPECT_EQ(s.g.balance("CH"), 0);
    EXPECT_TRUE(s.g.data().count(key));
    // The house comes back from the device and is then saved to the backend; it must still appear
    // once.
    EXPECT_EQ(s.panel->activeHouses.size(), 1u);
}

TEST(HousePurchase, ADistressedSaleIsWorthMoreAndLeavesTheLastPriceAlone) {
    PurchaseScene s("buy-foreclosure");
    s.gc->lastHousePrice = 90000;
    s.entry->price = 100000;
    // A foreclosure is worth 117 percent of its price, 100000 becoming 117000, against 90 percent
    // for an ordinary entry. It also leaves lastHousePrice alone, where an ordinary purchase
    // overwrites it.
    s.entry->hvs = houseValueStatus::foreClosure;
    s.entry->BuyHouseButton();
    s.sale->Press();
    ASSERT_TRUE(s.bought());
    EXPECT_EQ(s.bought()->valueNumber, 117000);
    EXPECT_EQ(s.gc->lastHousePrice, 90000);
}

TEST(HousePurchase, RentingForThreeYearsMakesAHouseInProgress) {
    PurchaseScene s("buy-rent");
    s.entry->BuyHouseButton();
    s.rent->Press();
    EXPECT_FALSE(s.select->activeSelf());
    ASSERT_TRUE(s.term->activeSelf());
    EXPECT_EQ(s.purposeLogic->text_leaseTerm->text, "1 year");
    s.slider->SetCurrentLeaseTerm(3);
    EXPECT_EQ(s.purposeLogic->text_leaseTerm->text, "3 years");
    s.confirm->Press();
    EXPECT_TRUE(s.g.logged("Choose term 3 Years "));
    ASSERT_TRUE(s.bought());
    EXPECT_TRUE(s.bought()->startMainTimer);
    // The rental record, waiting for a tenant, is stored at once.
    const RentHouse* r = s.rentals->GetRentHouse(s.bought()->houseID);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, RentHouseStatus::FREE);
    EXPECT_EQ(r->leaseTerm, 3);
    EXPECT_EQ(r->buyPrice, PurchaseScene::kStartingCash);
    EXPECT_EQ(r->bedroomCount, s.entry->bedroomsCount->text);
    EXPECT_EQ(r->houseSpace, s.entry->houseSpace->text);
    EXPECT_EQ(r->houseStyle, s.entry->houseStyleOneStory->activeSelf() ? HouseStyleEnum::OneStory : HouseStyleEnum::TwoStory);
    s.g.settle();
    // The rental is stored as JSON with its status as a number. The comma in the pattern keeps 1
    // from matching the start of a longer number such as 10.
    EXPECT_NE(s.g.data()["renthouse"].find(R"("status":1,)"), std::string::npos);
    s.g.runFor(0.3);
    EXPECT_FALSE(s.purpose->activeSelf());
}

TEST(HousePurchase, TheSecondHouseIsACopyOfTheTemplateAndBecomesCurrent) {
    PurchaseScene s("buy-two");
    // Enough for both purchases, so the second can't end at the no-money popup.
    s.g.wallet->cash = 1000000;
    s.entry->price = 100000;
    s.entry->BuyHouseButton();
    s.sale->Press();
    s.g.runFor(0.3);  // the purpose screen has closed
    HouseAttributesLogic* second = s.shownEntries().at(0);
    second->price = 120000;
    second->BuyHouseButton();
    s.sale->Press();
    ASSERT_EQ(s.panel->activeHouses.size(), 2u);
    HouseBaseValueHolder* h = s.bought();
    EXPECT_NE(&h->object(), s.houseBase);
    // The first house has index 0 and the copy gets 1, which also ends its storage key. Houses
    // sharing an index would be hard to tell apart.
    EXPECT_EQ(h->houseIndex, 1);
    EXPECT_EQ(h->StorageKey(), second->houseID + "i1");
    EXPECT_EQ(s.gc->lastHousePrice, 120000);
}

TEST(HousePurchase, LeavingThePurposeScreenSpendsNothing) {
    PurchaseScene s("buy-left");
    s.entry->BuyHouseButton();
    ASSERT_TRUE(s.purpose->activeSelf());
    EXPECT_TRUE(s.purposeLogic->closeButton->activeSelf());
    // Hiding the object is how the player leaves without choosing. The wallet was not touched at
    // Buy, so there is nothing to give back.
    s.purpose->SetActive(false);
    s.g.runFor(0.5);
    EXPECT_FALSE(s.purpose->activeSelf());
    EXPECT_EQ(s.g.wallet->cash, PurchaseScene::kStartingCash);
    EXPECT_TRUE(s.panel->activeHouses.empty());

    // Spent elsewhere meanwhile: the choice finds too little and buys nothing.
    s.entry->BuyHouseButton();
    // Cash was enough at Buy but is one short at the choice, which shows that the amount is
    // checked again at the moment of paying.
    s.g.wallet->cash = PurchaseScene::kStartingCash - 1;
    s.sale->Press();
    EXPECT_TRUE(s.noMoney->activeSelf());
    EXPECT_TRUE(s.panel->activeHouses.empty());
    s.g.settle();
    EXPECT_TRUE(s.g.client.of("SubtractUserCurrency").empty());
}

// An older version took the price at Buy and kept a note of the purchase until the house was
// saved; a start that finds the note without its house asks for the purpose again, charges
// nothing, and the house's save drops the note.
TEST(HousePurchase, AnOlderVersionsPaidPurchaseIsFinishedAtTheNextStart) {
    for (bool houseSaved : {false, true}) {
        SCOPED_TRACE(houseSaved);
        PurchaseScene s(houseSaved ? "restart-saved" : "restart-paid");
        PaidPurchase paid;
        paid.houseID = "hg4c3_123456";
        paid.price = PurchaseScene::kStartingCash;
        paid.bedrooms = "3bd";
        paid.bathrooms = "2ba";
        paid.houseSpace = "1,250 sqft";
        paid.houseAddress = "12 Elm Street";
        const std::string recordKey = paid.houseID + "i0";
        // The note is stored under boughthouse as text, next to the house's own record when that
        // was saved. For this house the record key is hg4c3_123456i0.
        eng::Json stored = {{"boughthouse", eng::toRecordText(paid)}};
        if (houseSaved)  // the note's removal was lost
            stored[recordKey] = eng::Json{{"houseID", paid.houseID}, {"housePrice", paid.price}}.dump();
        s.g.ask("UpdateUserData", {{"data", stored}, {"permission", "Public"}});
        // With an empty wallet, an attempt to charge for the house again would end at the no-money
        // popup instead of a purchase.
        s.g.wallet->cash = 0;
        s.gc->GetPendingHouses();
        s.g.runFor(3.5);

        if (houseSaved) {
            EXPECT_FALSE(s.purpose->activeSelf());
        } else {
            ASSERT_TRUE(s.purpose->activeSelf());
            EXPECT_EQ(s.purposeLogic->currentHouseId, paid.houseID);
            // The price was already paid, so the player can't back out: the close button is hidden
            // and a purpose has to be chosen.
            EXPECT_FALSE(s.purposeLogic->closeButton->activeSelf());
            s.sale->Press();
        }
        s.g.settle();
        ASSERT_EQ(s.panel->activeHouses.size(), 1u);
        EXPECT_EQ(s.bought()->houseID, paid.houseID);
        EXPECT_EQ(s.bought()->housePrice, PurchaseScene::kStartingCash);
        EXPECT_TRUE(s.g.client.of("SubtractUserCurrency").empty());
        EXPECT_EQ(s.g.wallet->cash, 0);
        EXPECT_EQ(s.shownEntries().size(), 3u);  // the listing is left as it was
        // The note goes in both cases, after the new save or because the house was found already
        // saved. It is waited for since its removal is a request of its own.
        ASSERT_TRUE(s.g.runUntil([&] { return !s.g.data().count("boughthouse"); }));
        EXPECT_TRUE(s.g.data().count(recordKey));
    }
}

// Sold houses left on screen (the only house sold, or "lasthouse" after a restart) go when the
// next house is bought; the template stays for the houses after it.
TEST(HousePurchase, TheNextPurchaseClearsEverySoldHouse) {
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted);
        PurchaseScene s(restarted ? "sold-restart" : "sold-only");
        s.g.wallet->cash = 10000000;
        // Runs a second after the choice, so the purpose screen has closed and the bought entry
        // has been replaced before the listing is used again.
        auto buyFirstEntry = [&] {
            HouseAttributesLogic* e = s.shownEntries().at(0);
            e->price = 100000;
            e->BuyHouseButton();
            s.sale->Press();
            s.g.runFor(1);
            return s.bought();
        };
        // ASSERT needs a function returning void, which this lambda is. A failure leaves the
        // lambda alone and the test goes on after the call.
        auto sellOnly = [&](HouseBaseValueHolder* h) {
            ASSERT_EQ(s.panel->activeHouses.size(), 1u);
            s.gc->RemoveHouse(h->houseID, 150000);
            s.g.runFor(3);
            ASSERT_TRUE(h->isSold);
        };
        if (restarted) {
            // Hands the controller a load reply holding just a lasthouse record, which fills the
            // template with a sold house as a restart would.
            eng::Json reply = {{"Data", {{"lasthouse", {{"Value", R"({"houseID":"hr5c4_111111","spentValue":1,"soldValue":2})"}}}}}};
            s.gc->GetUserDataSuccess(reply);
            ASSERT_TRUE(s.houseBase->GetComponent<HouseBaseValueHolder>()->isSold);
        } else {
            sellOnly(buyFirstEntry());
        }
        // The template still shows a sold house, so this purchase has to use a copy. Once that is
        // sold too, the next purchase has both to clear.
        sellOnly(buyFirstEntry());  // a copy of the sold template
        HouseBaseValueHolder* kept = buyFirstEntry();
        ASSERT_TRUE(kept);
        s.g.runFor(0.1);

        int sold = 0, houses = 0;
        // Passing true includes inactive objects, so a sold house that was merely hidden would be
        // counted as well.
        for (auto* r : s.houseCanvasObject->GetComponentsInChildren<HouseBaseValueHolder>(true)) {
            ++houses;
            sold += r->isSold;
        }
        EXPECT_EQ(sold, 0);
        EXPECT_EQ(houses, 1);
        EXPECT_EQ(&kept->object(), s.houseBase);  // the template, given back empty, serves again
        EXPECT_EQ(s.panel->activeHouses.size(), 1u);
        EXPECT_EQ(s.currentID(), kept->houseID);
    }
}

// Counts how often the purpose screen calls its receiver and keeps the last result, so a repeated
// call is noticed and not just a wrong one.
struct Delivered {
    int calls = 0;
    HouseObjectiveResult last;
};

// The clock and the open house tell houses apart by their index: a house bought after a sale
// must not take the number of one still in progress.
TEST(HousePurchase, AHouseBoughtAfterASaleTakesANumberNoHouseInProgressHas) {
    PurchaseScene s("index-after-sale");
    s.g.wallet->cash = 10000000;
    auto buy = [&] {
        HouseAttributesLogic* e = s.shownEntries().at(0);
        e->price = 100000;
        e->BuyHouseButton();
        s.sale->Press();
        s.g.runFor(1);
        return s.bought();
    };
    HouseBaseValueHolder* first = buy();
    buy();
    HouseBaseValueHolder* third = buy();
    ASSERT_EQ(third->houseIndex, 2);
    // The first house is made current before it is sold, since the latest purchase is the one on
    // screen.
    s.gc->MoveToHouse(first->houseID);
    s.g.runFor(1);
    s.gc->RemoveHouse(first->houseID, 150000);
    s.g.runFor(3);
    ASSERT_EQ(s.panel->activeHouses.size(), 2u);

    HouseBaseValueHolder* fourth = buy();
    std::set<int32_t> numbers;
    for (const auto& h : s.panel->activeHouses) numbers.insert(h->GetComponent<HouseBaseValueHolder>()->houseIndex);
    // Indices 0, 1 and 2 lose 0 in the sale, leaving two houses. Numbering by the size of the list
    // would give 2 again and clash with the third house; the new one must be 3.
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_EQ(fourth->houseIndex, 3);
    EXPECT_EQ(s.panel->currentHouseIndex, 3);

    // A finished job on another house leaves the cards of the one shown alone.
    const int32_t shownOffer = s.openHouse->OffersObjects[0]->offerPrice();
    const int32_t thirdOffer = (*third->OfferPrices)[0];
    (*(*third->BuyerRequests)[0])[BuyerRequest::fixPaint] = true;
    third->partMultiplier = 450;
    third->paintAddedAmount = 10;
    // A timer of 0.01 runs out almost at once, so the paint job on the third house finishes within
    // the 0.5 s below while the fourth is on screen. The third house's stored offer must rise
    // without changing the card shown.
    third->paintTimer = 0.01f;
    third->startPaintTimer = true;
    s.g.runFor(0.5);
    EXPECT_EQ(s.openHouse->OffersObjects[0]->offerPrice(), shownOffer);
    EXPECT_GT((*third->OfferPrices)[0], thirdOffer);
}

TEST(HousePurpose, TheChoiceIsHandedBackOnce) {
    struct Case {
        const char* name;
        std::function<void(ListingScene&)> choose;
        HouseObjectiveEnum objective;
        int leaseTerm;
    };
    // A sale reports a lease term of 0. Rent starts at 1 year and the slider limits what it is
    // given to 1 through 10, so 99 becomes 10 and -4 becomes 1.
    const Case cases[] = {
        {"sale", [](ListingScene& s) { s.sale->Press(); }, HouseObjectiveEnum::Sale, 0},
        {"rent at once", [](ListingScene& s) { s.rent->Press(); s.confirm->Press(); }, HouseObjectiveEnum::Rent, 1},
        {"past the end", [](ListingScene& s) { s.rent->Press(); s.slider->SetCurrentLeaseTerm(99); s.confirm->Press(); },
         HouseObjectiveEnum::Rent, 10},
        {"before the start", [](ListingScene& s) { s.rent->Press(); s.slider->SetCurrentLeaseTerm(-4); s.confirm->Press(); },
         HouseObjectiveEnum::Rent, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListingScene s("purpose");
        Delivered got;
        int closes = 0;
        s.purposeLogic->AddOnClose([&] { ++closes; });
        s.purpose->SetActive(true);
        s.purposeLogic->SetHouseInformation(eng::Picture("hg3c2"), "hg3c2_1", "90,000", false, "3bd", "2ba",
                                            "1,250 sqft", "12 Elm Street");
        EXPECT_TRUE(s.purposeLogic->obj_twoStories->activeSelf());
        EXPECT_FALSE(s.purposeLogic->obj_oneStory->activeSelf());
        s.purposeLogic->SetObjectiveCallback([&](HouseObjectiveResult r) {
            ++got.calls;
            got.last = r;
        });
        c.choose(s);
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.last.objective, c.objective);
        EXPECT_EQ(got.last.leaseTerm, c.leaseTerm);
        // Repeats the same presses before the closing has finished. The receiver was dropped after
        // its first call, so a quick double press can't buy twice.
        c.choose(s);  // the receiver was used up
        EXPECT_EQ(got.calls, 1);
        s.g.runFor(0.3);
        EXPECT_FALSE(s.purpose->activeSelf());
        EXPECT_EQ(closes, 1);
    }
}

TEST(HousePurpose, ClosingWithoutChoosingKeepsTheReceiverForTheNextOpening) {
    ListingScene s("purpose-close");
    int calls = 0;
    s.purpose->SetActive(true);
    s.purposeLogic->SetObjectiveCallback([&](HouseObjectiveResult) { ++calls; });
    // Closing without a choice keeps the receiver, unlike a choice, which uses it up. It is not
    // set again before the second opening, yet the sale there reaches it once.
    s.purpose->SetActive(false);
    EXPECT_EQ(calls, 0);
    s.purpose->SetActive(true);
    s.sale->Press();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace market_test
