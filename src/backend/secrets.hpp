#pragma once
#include <string>
#include <string_view>

#include "backend/json.hpp"

#include "backend/settings.hpp"

namespace backend {

// A fresh 256-bit random value, base64url without padding (43 characters).
std::string randomToken();
// What is stored for a ticket or token: its SHA-256, hex. The token itself is never kept.
std::string tokenDigest(const std::string& token);
// SHA-256 of arbitrary bytes, hex.
std::string sha256Hex(const std::string& bytes);
// A random identifier of the given number of hex digits (player ids).
std::string randomHexId(std::size_t digits);
// A random identifier of decimal digits, first digit non-zero (social identities).
std::string randomDecimalId(std::size_t digits);

// Names of request and reply fields that carry a password, ticket, token or key. Their values
// never reach a log, and tools that show replies hide them.
bool isSecretField(std::string_view name);
// A copy of `value` with the value of every secret field, at any depth, replaced by "(hidden)".
Json withoutSecrets(const Json& value);

// argon2id, encoded with its parameters and salt (crypto_pwhash_str).
std::string hashPassword(const std::string& password, PasswordHashStrength strength);
// As above with explicit limits; zero limits fall back to the strength's values.
std::string hashPassword(const std::string& password, PasswordHashStrength strength, unsigned long long opsLimit,
                         std::size_t memLimit);
bool verifyPassword(const std::string& password, const std::string& encodedHash);

}  // namespace backend
