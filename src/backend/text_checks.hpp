#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace backend {

bool isValidUtf8(const std::string& s);
// Number of code points of valid UTF-8.
std::size_t codePointCount(const std::string& s);
bool hasControlCharacters(const std::string& s);
bool isBlank(const std::string& s);
// Lower-cased ASCII letters; used for case-insensitive uniqueness of e-mails and names.
std::string foldCase(const std::string& s);
// A plausible address: one "@", a non-empty local part, a dotted domain, no blanks, at most 254 bytes.
bool isEmailShaped(const std::string& s);

}  // namespace backend
