#pragma once
#include <string>
#include <string_view>

#include "backend/json.hpp"

namespace backend {

// Appends `value` as compact JSON text, the very text of
// value.dump(-1, ' ', false, Json::error_handler_t::replace), at a fraction of its cost for the
// common case: ASCII text is copied in runs, and only text with other bytes goes through the
// library's own checks.
void appendJsonText(std::string& out, const Json& value);

// Appends `text` as a JSON string, the very text appendJsonText writes for Json(text).
void appendJsonString(std::string& out, std::string_view text);

inline std::string jsonText(const Json& value) {
    std::string out;
    appendJsonText(out, value);
    return out;
}

}  // namespace backend
