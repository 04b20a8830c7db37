#pragma once
#include <string>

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

// argon2id, encoded with its parameters and salt (crypto_pwhash_str).
std::string hashPassword(const std::string& password, PasswordHashStrength strength);
// As above with explicit limits; zero limits fall back to the strength's values.
std::string hashPassword(const std::string& password, PasswordHashStrength strength, unsigned long long opsLimit,
                         std::size_t memLimit);
bool verifyPassword(const std::string& password, const std::string& encodedHash);

}  // namespace backend
