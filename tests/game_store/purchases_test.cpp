/*
 * Checks how purchases move between the device's wallet and the backend's balances. A gem pack
 * goes through the store's question, then its receipt is redeemed on the backend, and the gems in
 * the answer become the wallet's. A credit that fails for a passing reason is kept in the
 * preferences and made later by PurchaseCredits. A cash offer works the other way round: the
 * wallet changes first and the backend exchange follows. Faults added by function name produce the
 * failures, and buying a pack needs started() first.
 */
#include "backend/receipts.hpp"
#include "engine/prefs.hpp"
#include "store_world.hpp"

namespace gametest {
namespace {

// Has to equal the packID that StoreWorld gives its pack, since the log lines and the analytics
// event are compared with it.
constexpr const char* kPack1 = "com.hollenbrook.tavrin.pack1";

TEST(Purchases, APackBoughtBeforeTheStoreIsReadyChangesNothing) {
    StoreWorld s("before-init");
    // The manager has not started yet: the store knows no products.
    s.pack->Purchase();
    EXPECT_TRUE(s.logged("BuyProductID FAIL. Not initialized."));
    EXPECT_FALSE(s.shown(s.miniLoading));
    EXPECT_FALSE(s.store->AwaitingAnswer());
    // Gives a late failure time to show itself; the refusal has to stay silent for the player and
    // send nothing.
    s.runFor(0.5);
    EXPECT_FALSE(s.shown(s.errorPopup));
    EXPECT_EQ(s.wallet->gems, 50);
    EXPECT_TRUE(s.client.of("RedeemPurchaseReceipt").empty());
}

TEST(Purchases, APackSetsTheGemsTheBackendAnswersForItsReceipt) {
    StoreWorld s("pack");
    s.started();
    // The backend holds more than the device knows of: its balance is the one to show.
    s.ask("AddUserCurrency", plat::Json{{"amount", 7}, {"currency", "GM"}});
    s.pack->Purchase();
    EXPECT_TRUE(s.logged("Purchasing product asychronously: 'com.hollenbrook.tavrin.pack1'"));
    EXPECT_TRUE(s.shown(s.miniLoading));
    s.answer(true);
    ASSERT_TRUE(s.runUntil([&] { return s.shown(s.successPopup); }));
    // The backend held 50 + 7 = 57 while the wallet still said 50. The pack's 100 makes 157; a
    // device that added to its own number would show 150.
    EXPECT_EQ(s.wallet->gems, 157);
    EXPECT_EQ(s.balance("GM"), 157);
    EXPECT_FALSE(s.shown(s.miniLoading));
    EXPECT_FALSE(s.shown(s.gemsScreen));
    EXPECT_FALSE(s.iap->buyingPromo);
    EXPECT_TRUE(s.store->Unconfirmed().empty()) << "consumed at once";
    // Nothing is waiting for a retry, so the next start has no receipt to send again.
    EXPECT_TRUE(s.PurchaseCreditsLeft().empty());
    const auto events = s.analytics.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["itemId"], kPack1);

    // The same receipt once more is refused and credits nothing.
    const auto sent = s.client.of("RedeemPurchaseReceipt");
    // Exactly one request went out for the purchase. Its arguments are replayed below, which makes
    // it the same receipt and not a new purchase.
    ASSERT_EQ(sent.size(), 1u);
    const plat::Json again = s.ask("RedeemPurchaseReceipt", sent[0].args);
    // An answer without an error field reads as 0 and fails the comparison, so a second credit
    // cannot pass unnoticed.
    EXPECT_EQ(again.value("error", 0), static_cast<int>(backend::ErrorCode::ReceiptAlreadyCredited));
    EXPECT_EQ(s.balance("GM"), 157);
}

TEST(Purchases, ACancelledOrDeclinedPurchaseShowsTheErrorAndCreditsNothing) {
    struct Case {
        bool confirmed;
        std::optional<plat::PurchaseStore::PurchaseFailureReason> failure;
        const char* reason;
    };
    // In the first row the player says no to the store's question. In the second the player agrees
    // and the store itself then refuses, which needs the failure armed before Purchase().
    const Case cases[] = {
        {false, std::nullopt, "UserCancelled"},
        {true, plat::PurchaseStore::PurchaseFailureReason::PaymentDeclined, "PaymentDeclined"},
    };
    for (const auto& c : cases) {
        StoreWorld s(std::string("failed-") + c.reason);
        s.started();
        if (c.failure) s.store->FailNextPurchase(*c.failure);
        s.pack->Purchase();
        s.answer(c.confirmed);
        ASSERT_TRUE(s.runUntil([&] { return s.shown(s.errorPopup); })) << c.reason;
        EXPECT_TRUE(s.logged(std::string("OnPurchaseFailed: FAIL. Product: '") + kPack1 +
                             "', PurchaseFailureReason: " + c.reason));
        EXPECT_FALSE(s.shown(s.miniLoading));
        EXPECT_FALSE(s.shown(s.gemsScreen));
        EXPECT_EQ(s.balance("GM"), 50);
        EXPECT_TRUE(s.PurchaseCreditsLeft().empty());
    }
}

TEST(Purchases, ACreditThatFailedIsMadeAtTheNextStart) {
    StoreWorld s("next-start");
    s.started();
    // Nothing removes this fault later, yet the credit goes through after the restart: the test
    // relies on it hitting one call only.
    s.backend.faults().add("RedeemPurchaseReceipt", 1123, "service unavailable");
    s.pack->Purchase();
    s.answer(true);
    ASSERT_TRUE(s.runUntil([&] { return s.shown(s.errorPopup); }));
    // At this point the store has taken the purchase but neither side has the gems, so the kept
    // receipt is what still leads to them.
    EXPECT_EQ(s.balance("GM"), 50);
    EXPECT_EQ(s.wallet->gems, 50);
    EXPECT_NE(eng::Prefs::GetString(game::PurchaseCredits::kPrefsKey), "") << "kept on the device";

    // The next start: the kept credits are read again from the settings store.
    s.world.Destroy(&game::PurchaseCredits::Instance()->object());
    // Destroying takes effect as frames run. Instance() must be null before Get(), or the old
    // object with its list in memory would be used and the stored copy would go untested.
    s.runFor(0.1);
    ASSERT_EQ(game::PurchaseCredits::Instance(), nullptr);
    game::PurchaseCredits::Get(s.world);
    // 50 + 100, with no new purchase: the credit comes from the stored receipt alone.
    ASSERT_TRUE(s.runUntil([&] { return s.wallet->gems == 150; }));
    EXPECT_EQ(s.balance("GM"), 150);
    EXPECT_EQ(eng::Prefs::GetString(game::PurchaseCredits::kPrefsKey), "");
    // Sending it again, as a start after a lost answer would, credits nothing more.
    s.runFor(game::PurchaseCredits::kRetrySeconds + 1);
    EXPECT_EQ(s.balance("GM"), 150);
}

TEST(Purchases, ACreditRefusedForGoodIsNotKept) {
    StoreWorld s("refused");
    s.started();
    // The error code decides what happens to the credit: this one is final and drops it, while
    // 1123 in the test above keeps it for another try.
    s.backend.faults().add("RedeemPurchaseReceipt", static_cast<int>(backend::ErrorCode::InvalidReceipt), "forged");
    s.pack->Purchase();
    s.answer(true);
    ASSERT_TRUE(s.runUntil([&] { return s.shown(s.errorPopup); }));
    EXPECT_TRUE(s.PurchaseCreditsLeft().empty());
}

TEST(Purchases, ACashOfferNeedsItsGemsAndExchangesThemOnTheBackend) {
    StoreWorld s("cash");
    // One short of the 10 gems the offer costs.
    s.wallet->gems = 9;
    s.offer->Purchase();
    EXPECT_TRUE(s.shown(s.noGemsPopup));
    EXPECT_FALSE(s.shown(s.cashScreen));
    s.runFor(0.2);
    EXPECT_TRUE(s.client.of("ExchangeUserCurrency").empty());
    EXPECT_EQ(s.wallet->gems, 9);

    // Back to what the backend holds, so that both sides can be compared after the exchange.
    s.wallet->gems = 50;
    // The refused attempt closed this screen. It is opened again so that its closing below means
    // something.
    s.cashScreen->SetActive(true);
    const int32_t cash = s.wallet->cash;
    s.offer->Purchase();
    // At once, before the backend answers.
    EXPECT_EQ(s.wallet->gems, 40);
    EXPECT_EQ(s.wallet->cash, cash + 20000);
    EXPECT_TRUE(s.shown(s.successPopup));
    EXPECT_FALSE(s.shown(s.cashScreen));
    // The loading sign goes away once the backend has answered; only then are its balances worth
    // reading.
    ASSERT_TRUE(s.runUntil([&] { return !s.shown(s.miniLoading); }));
    EXPECT_EQ(s.balance("GM"), 40);
    EXPECT_EQ(s.balance("CH"), cash + 20000);
}

TEST(Purchases, AFailedExchangeShowsTheErrorAndTakesNoGemsOnTheBackend) {
    StoreWorld s("cash-fails");
    // Taken from the backend rather than the wallet, because the wallet changes even though the
    // exchange fails.
    const int64_t gems = s.balance("GM"), cash = s.balance("CH");
    s.backend.faults().add("ExchangeUserCurrency", 1123, "service unavailable");
    s.offer->Purchase();
    ASSERT_TRUE(s.runUntil([&] { return s.shown(s.errorPopup); }));
    EXPECT_FALSE(s.shown(s.miniLoading));
    EXPECT_EQ(s.wallet->gems, 40);  // the local balances keep the exchange until the next start
    EXPECT_TRUE(s.logged("ExchangeUserCurrency Failed error: service unavailable") ||
                s.mentioned("ExchangeUserCurrency Failed error:"));
    EXPECT_EQ(s.balance("GM"), gems);
    EXPECT_EQ(s.balance("CH"), cash);
}

}  // namespace
}  // namespace gametest
