/*
 * Turns a receipt into JSON text and back, and signs or checks such text with HMAC-SHA-256. The
 * signature covers the exact bytes, so check it against the text as it arrived, not against one
 * written again by toText(). Parsing does not look at the signature; the caller has to check both.
 */
#include "backend/receipts.hpp"

#include <sodium.h>

#include "backend/json.hpp"

namespace backend {
namespace {

void initSodium() {
    static const int ready = sodium_init();
    (void)ready;
}

std::string mac(const std::string& key, const std::string& text) {
    initSodium();
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The init, update and final calls take a key of any length, while libsodium's one-shot
    // function expects exactly 32 bytes.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_auth_hmacsha256_final(&state, out);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

}  // namespace

std::string Receipt::toText() const {
    Json credit = Json::object();
    for (const auto& [code, amount] : credits) credit[code] = amount;
    Json j = Json::object();
    j["ReceiptId"] = receiptId;
    j["ProductId"] = productId;
    j["PlayFabId"] = playerId;
    j["Credits"] = credit;
    j["PurchaseTime"] = purchaseTime;
    return j.dump();
}

std::optional<Receipt> Receipt::fromText(const std::string& text) {
    Json j;
    if (!parseJson(text, j) || !j.is_object()) return std::nullopt;
    auto str = [&](const char* name) -> std::optional<std::string> {
        const auto it = j.find(name);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    Receipt r;
    const auto id = str("ReceiptId"), product = str("ProductId"), player = str("PlayFabId"), time = str("PurchaseTime");
    // Only the receipt id must be non-empty; the other three need to be strings but may be empty.
    if (!id || id->empty() || !product || !player || !time) return std::nullopt;
    r.receiptId = *id;
    r.productId = *product;
    r.playerId = *player;
    r.purchaseTime = *time;
    const auto credits = j.find("Credits");
    if (credits == j.end() || !credits->is_object()) return std::nullopt;
    for (const auto& [code, amount] : credits->items()) {
        if (!amount.is_number_integer()) return std::nullopt;
        const auto value = amount.get<std::int64_t>();
        // Amounts run from 0 to 2147483647. An unsigned number beyond the int64 range, such as
        // 18446744073709551615, turns negative in the conversion and is refused here too.
        if (value < 0 || value > INT32_MAX) return std::nullopt;
        r.credits[code] = static_cast<std::int32_t>(value);
    }
    return r;
}

std::string receiptSignature(const std::string& key, const std::string& text) {
    const std::string raw = mac(key, text);
    // sodium_bin2hex() also writes a terminating zero: 32 bytes need 65 characters, and pop_back()
    // leaves 64.
    std::string hex(raw.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

bool receiptSignatureMatches(const std::string& key, const std::string& text, const std::string& signatureHex) {
    if (key.empty()) return false;
    initSodium();
    unsigned char given[crypto_auth_hmacsha256_BYTES];
    std::size_t length = 0;
    // The length must be checked as well: ten hex digits decode without error but fill only 5 of
    // the 32 bytes.
    if (sodium_hex2bin(given, sizeof given, signatureHex.data(), signatureHex.size(), nullptr, &length, nullptr) != 0 ||
        length != sizeof given)
        return false;
    const std::string expected = mac(key, text);
    return sodium_memcmp(given, expected.data(), sizeof given) == 0;
}

}  // namespace backend
