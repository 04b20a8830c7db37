/*
 * Produces random tokens and ids, digests and password hashes with libsodium, and blanks secret
 * fields in JSON. Whatever draws randomness or hashes first makes sure the library has started,
 * and a failure to start becomes a ServiceError. A random token is long enough for a plain SHA-256
 * digest to stand for it, while passwords go through the slow, salted Argon2id.
 */
#include "backend/secrets.hpp"

#include <sodium.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "backend/errors.hpp"

namespace backend {
namespace {

void ensureSodium() {
    // sodium_init() returns 1 when the library is already running, so only a negative result is a
    // failure. A static local is initialised once even when several threads arrive together.
    static const bool ready = [] { return sodium_init() >= 0; }();
    if (!ready) throw ServiceError(ErrorCode::ServiceUnavailable, "crypto library failed to start");
}

std::string toHex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

}  // namespace

bool isSecretField(std::string_view name) {
    // Names match exactly, case included, so a field in another spelling needs its own entry.
    static constexpr std::string_view kSecret[] = {"SessionTicket", "sessionTicket", "accessToken", "password",
                                                   "token", "identityKey", "ticket"};
    return std::find(std::begin(kSecret), std::end(kSecret), name) != std::end(kSecret);
}

Json withoutSecrets(const Json& value) {
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& v : value) out.push_back(withoutSecrets(v));
        return out;
    }
    if (!value.is_object()) return value;
    Json out = Json::object();
    // A secret that is null stays null, so the output still tells an absent value from a hidden
    // one; an object or array under a secret name is replaced whole.
    for (auto it = value.begin(); it != value.end(); ++it)
        out[it.key()] = isSecretField(it.key()) && !it->is_null() ? Json("(hidden)") : withoutSecrets(*it);
    return out;
}

std::string randomToken() {
    ensureSodium();
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // 32 bytes make 43 characters without padding; the buffer has one more for the terminating
    // zero, which resize() cuts off.
    std::string out(sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    sodium_memzero(raw, sizeof raw);
    return out;
}

std::string sha256Hex(const std::string& bytes) {
    ensureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return toHex(digest, sizeof digest);
}

std::string tokenDigest(const std::string& token) { return sha256Hex(token); }

std::string randomHexId(std::size_t digits) {
    ensureSodium();
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < digits; ++i) out += hex[randombytes_uniform(16)];
    return out;
}

std::string randomDecimalId(std::size_t digits) {
    ensureSodium();
    // The first digit is 1 to 9, so the id keeps its length when read as a number.
    std::string out(1, static_cast<char>('1' + randombytes_uniform(9)));
    for (std::size_t i = 1; i < digits; ++i) out += static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

std::string hashPassword(const std::string& password, PasswordHashStrength strength) {
    return hashPassword(password, strength, 0, 0);
}

std::string hashPassword(const std::string& password, PasswordHashStrength strength, unsigned long long opsLimit,
                         std::size_t memLimit) {
    ensureSodium();
    const bool light = strength == PasswordHashStrength::Minimum;
    if (opsLimit == 0) opsLimit = light ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    if (memLimit == 0) memLimit = light ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // A limit below the library's minimum would make the hash call fail and be reported as lack of
    // memory, so it is raised.
    opsLimit = std::max<unsigned long long>(opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    memLimit = std::max<std::size_t>(memLimit, crypto_pwhash_MEMLIMIT_MIN);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw ServiceError(ErrorCode::ServiceUnavailable, "password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& password, const std::string& encodedHash) {
    ensureSodium();
    // The encoded hash carries its own salt and limits, so older hashes still verify after the
    // defaults change.
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace backend
