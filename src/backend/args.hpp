#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json.hpp"

namespace backend {

// Reads the named parameters of one request. A missing or mistyped parameter is an
// InvalidParams error naming the parameter (never its value).
class Args {
public:
    explicit Args(const Json& args);

    bool has(const char* name) const;  // present and not null
    const Json* find(const char* name) const;

    // Strings are checked to be valid UTF-8 without control characters.
    std::string text(const char* name) const;
    std::optional<std::string> optText(const char* name) const;
    std::int64_t integer(const char* name) const;
    std::optional<std::int64_t> optInteger(const char* name) const;
    bool flag(const char* name, bool fallback) const;
    // An array of strings, or nullopt when absent or null.
    std::optional<std::vector<std::string>> optTexts(const char* name) const;
    // An object, or nullptr when absent or null.
    const Json* optObject(const char* name) const;

private:
    const Json& args_;
};

[[noreturn]] void invalid(const std::string& message);
// Valid UTF-8 and no control characters; throws InvalidParams naming what.
void checkPlainText(const std::string& value, const char* what);

}  // namespace backend
