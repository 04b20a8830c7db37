#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace backend {

// Milliseconds since 1970-01-01 UTC.
using Clock = std::function<std::int64_t()>;
std::int64_t systemNowMs();

// "2024-05-01T10:20:30.123Z"
std::string formatUtcMs(std::int64_t ms);
// Reads the form above (fraction optional, "Z" required); nullopt when it is not that form.
std::optional<std::int64_t> parseUtcMs(const std::string& text);

}  // namespace backend
