/*
 * Checks that a signed purchase receipt credits its player once per currency, and that a refused
 * one changes nothing. The fixture runs the service with a receipt key and signs its own receipts
 * with the same key. The tests alter the text, the signature, the player or the currency and look
 * at the error code and the balances. A new player starts with 50 GM and 250000 CH, on which the
 * expected sums rest.
 */
#include "backend/receipts.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

constexpr const char* kKey = "store-key-for-tests";

class Receipts : public ServiceTest {
protected:
    // The key is part of the settings, so the service is rebuilt with it first and the player
    // signs in after that.
    Receipts() {
        ServiceSettings s = defaultSettings();
        s.receiptKey = kKey;
        rebuild(s);
        me = device("dev-me");
    }
    Session me;

    // Made out to whoever me is at the time of the call. A test that signs in anew must set
    // playerId itself.
    Receipt pack(const std::string& id, std::map<std::string, std::int32_t> credits) const {
        return Receipt{id, "com.hollenbrook.tavrin.pack1", me.playerId, std::move(credits), "2026-12-24T10:00:00Z"};
    }
    // Takes text and signature separately, so that a test can pair two that do not belong
    // together.
    Json redeem(const std::string& text, const std::string& signature, const std::string& currency) const {
        return Json{{"receipt", text}, {"signature", signature}, {"currency", currency}};
    }
    Json signedArgs(const Receipt& r, const std::string& currency) const {
        // Turned into text once, so the signature covers exactly the bytes that are sent.
        const std::string text = r.toText();
        return redeem(text, receiptSignature(kKey, text), currency);
    }
    Json balances() { return ok("FetchPlayerInventoryAndCurrencies", {}, me.ticket)["VirtualCurrency"]; }
};
INSTANTIATE_TEST_SUITE_P(Stores, Receipts, kStores, storeName);

TEST_P(Receipts, EachCurrencyOfAReceiptIsCreditedOnce) {
    // One receipt paying two currencies, each redeemed by a call of its own. GM goes from 50 to
    // 150 and CH from 250000 to 300000; crediting the first must not block the second, but a
    // repeat of either is refused.
    const Receipt promo = pack("r-1", {{"GM", 100}, {"CH", 50000}});
    const Json gems = ok("RedeemPurchaseReceipt", signedArgs(promo, "GM"), me.ticket);
    EXPECT_EQ(gems["Balance"], 150);
    EXPECT_EQ(gems["BalanceChange"], 100);
    EXPECT_EQ(gems["ReceiptId"], "r-1");
    EXPECT_EQ(fails("RedeemPurchaseReceipt", signedArgs(promo, "GM"), me.ticket), kReceiptAlreadyCredited);
    EXPECT_EQ(ok("RedeemPurchaseReceipt", signedArgs(promo, "CH"), me.ticket)["Balance"], 300000);
    EXPECT_EQ(fails("RedeemPurchaseReceipt", signedArgs(promo, "CH"), me.ticket), kReceiptAlreadyCredited);
    // A new purchase has a receipt of its own.
    ok("RedeemPurchaseReceipt", signedArgs(pack("r-2", {{"GM", 100}}), "GM"), me.ticket);
    // 50 + 100 + 100 GM: the refused repeats added nothing.
    EXPECT_EQ(balances(), (Json{{"CH", 300000}, {"GM", 250}}));
}

TEST_P(Receipts, ForgedOrForeignReceiptsCreditNothing) {
    const Receipt good = pack("r-1", {{"GM", 100}});
    const std::string text = good.toText();
    const std::string signature = receiptSignature(kKey, text);
    // The amount is raised but the signature stays that of the original text.
    Receipt richer = good;
    richer.credits["GM"] = 100000;
    // Properly signed for another player, so it can be refused only by comparing the player id
    // with the caller's.
    Receipt theirs = good;
    theirs.playerId = device("dev-other").playerId;
    struct Case {
        const char* what;
        Json args;
        int code;
    };
    // A receipt that cannot be believed gives kInvalidReceipt, a faulty request kInvalidParams.
    // The overlong text carries a signature that does not fit it either, yet gets kInvalidParams,
    // so its length is judged first.
    const Case cases[] = {
        {"signed with another key", redeem(text, receiptSignature("guessed", text), "GM"), kInvalidReceipt},
        {"amount changed after signing", redeem(richer.toText(), signature, "GM"), kInvalidReceipt},
        {"signature not hex", redeem(text, "zz", "GM"), kInvalidReceipt},
        {"no signature", redeem(text, "", "GM"), kInvalidReceipt},
        {"another player's", signedArgs(theirs, "GM"), kInvalidReceipt},
        {"signed but not a receipt", redeem("[1]", receiptSignature(kKey, "[1]"), "GM"), kInvalidReceipt},
        {"a currency it does not pay", signedArgs(good, "CH"), kInvalidParams},
        {"not a currency of the title", signedArgs(good, "XX"), kInvalidParams},
        {"too long", redeem(std::string(5000, 'x'), signature, "GM"), kInvalidParams},
        {"missing currency", Json{{"receipt", text}, {"signature", signature}}, kInvalidParams},
    };
    for (const auto& c : cases) EXPECT_EQ(fails("RedeemPurchaseReceipt", c.args, me.ticket), c.code) << c.what;
    EXPECT_EQ(balances(), (Json{{"CH", 250000}, {"GM", 50}}));
    // None of the refusals used the receipt up.
    EXPECT_EQ(ok("RedeemPurchaseReceipt", redeem(text, signature, "GM"), me.ticket)["Balance"], 150);
}

TEST_P(Receipts, ACreditPastTheRangeLeavesTheReceiptUnused) {
    // Brings the 50 GM of the start to 2147483647, the largest 32-bit signed value, so even one
    // more does not fit.
    ok("AddUserCurrency", {{"amount", 2147483647 - 50}, {"currency", "GM"}}, me.ticket);
    const Receipt r = pack("r-1", {{"GM", 1}});
    EXPECT_EQ(fails("RedeemPurchaseReceipt", signedArgs(r, "GM"), me.ticket), kOutOfRange);
    // Makes room for exactly one. The same receipt then succeeds, which shows that the refusal did
    // not mark it as credited.
    ok("SubtractUserCurrency", {{"amount", 1}, {"currency", "GM"}}, me.ticket);
    EXPECT_EQ(ok("RedeemPurchaseReceipt", signedArgs(r, "GM"), me.ticket)["Balance"], 2147483647);
}

TEST_P(Receipts, ATitleWithoutAKeyTakesNoReceipts) {
    rebuild(defaultSettings());
    const Session other = device("dev-me");
    Receipt r = pack("r-1", {{"GM", 100}});
    // pack() filled in the player of the service before the rebuild; the receipt has to name the
    // one signed in now, or it would be wrong for a second reason.
    r.playerId = other.playerId;
    EXPECT_EQ(fails("RedeemPurchaseReceipt", signedArgs(r, "GM"), other.ticket), kNotFound);
    EXPECT_EQ(fails("RedeemPurchaseReceipt", redeem(r.toText(), receiptSignature("", r.toText()), "GM"), other.ticket),
              kNotFound);
}

}  // namespace
}  // namespace backend::testing
