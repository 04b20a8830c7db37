// Purchases: the currencies a store receipt pays for, each credited once.
#include "backend/args.hpp"
#include "backend/receipts.hpp"
#include "backend/service.hpp"

namespace backend {

// Credits one currency of a signed store receipt to the caller. The checks run from the request's
// form through the signature to the receipt's owner and contents, and the balance is touched only
// by creditReceipt at the end.
Json Service::redeemPurchaseReceipt(const Json& args, const Caller& caller) {
    const Args a(args);
    const std::string text = a.text("receipt");
    const std::string signature = a.text("signature");
    const std::string code = a.text("currency");
    // An empty key means the title has receipts switched off, so no signature is ever checked
    // against it.
    if (settings_.receiptKey.empty()) throw ServiceError(ErrorCode::NotFound, "this title takes no purchase receipts");
    if (text.size() > settings_.maxReceiptBytes)
        invalid("a receipt has at most " + std::to_string(settings_.maxReceiptBytes) + " bytes");
    if (!settings_.startingBalances.count(code)) invalid("currency is not a currency of this title");
    // The signature covers the raw text, so it is checked before parsing, and Receipt::fromText
    // sees only text that passed.
    if (!receiptSignatureMatches(settings_.receiptKey, text, signature))
        throw ServiceError(ErrorCode::InvalidReceipt, "the receipt is not signed by the store");
    const auto receipt = Receipt::fromText(text);
    if (!receipt) throw ServiceError(ErrorCode::InvalidReceipt, "the receipt cannot be read");
    if (receipt->playerId != caller.playerId)
        throw ServiceError(ErrorCode::InvalidReceipt, "the receipt belongs to another player");
    const auto credit = receipt->credits.find(code);
    if (credit == receipt->credits.end()) invalid("the receipt pays no " + code);
    // A receipt may list several currencies, and each call redeems the one named. The store
    // reports a repeat or an overflow through done.result, and both must be ruled out before
    // done.balance is used.
    const ReceiptCredit done =
        store_.creditReceipt(caller.playerId, receipt->receiptId, code, credit->second, INT32_MAX, clock_());
    if (done.result == ReceiptCredit::Result::AlreadyCredited)
        throw ServiceError(ErrorCode::ReceiptAlreadyCredited, "the receipt's " + code + " was credited already");
    if (done.result == ReceiptCredit::Result::OutOfRange)
        throw ServiceError(ErrorCode::OutOfRange, "the balance would leave the int32 range");
    log("receipt " + receipt->receiptId + " credited " + code + " to " + caller.playerId);
    return Json{{"PlayFabId", caller.playerId}, {"ReceiptId", receipt->receiptId}, {"VirtualCurrency", code},
                {"BalanceChange", credit->second}, {"Balance", done.balance}};
}

}  // namespace backend
