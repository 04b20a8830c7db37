#pragma once
// Purchase receipts. The store signs what it sold with a key it shares with the backend; the
// backend credits a receipt's currencies only when the signature holds, each one only once.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace backend {

struct Receipt {
    std::string receiptId;  // unique per purchase
    std::string productId;
    std::string playerId;   // the account the purchase was made for
    std::map<std::string, std::int32_t> credits;  // currency code -> amount
    std::string purchaseTime;

    // The signed form: JSON text with members in a fixed order.
    std::string toText() const;
    // The receipt in `text`, or nullopt when it is not one.
    static std::optional<Receipt> fromText(const std::string& text);
};

// HMAC-SHA-256 of `text` under `key`, hex.
std::string receiptSignature(const std::string& key, const std::string& text);
// Compared in constant time; an empty key signs nothing.
bool receiptSignatureMatches(const std::string& key, const std::string& text, const std::string& signatureHex);

}  // namespace backend
