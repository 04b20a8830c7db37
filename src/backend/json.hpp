#pragma once
#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>
#include <vector>

namespace backend {

// Member order matters to the game's readers, so every reply keeps insertion order.
using Json = nlohmann::ordered_json;

// JSON from outside nests no deeper than this: copying or walking a value recurses, so a
// deeper one could overflow the stack.
constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`; false when it is malformed, holds a number no double can take or
// nests deeper than the bound (nothing deeper is ever built).
inline bool parseJson(std::string_view text, Json& out) {
    bool tooDeep = false;
    const auto limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            tooDeep = true;
        return !tooDeep;
    };
    try {
        out = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
    } catch (const Json::exception&) {
        // A number beyond a double is an out-of-range error even without exceptions.
        out = Json(Json::value_t::discarded);
    }
    return !tooDeep && !out.is_discarded();
}

// True when no array or object inside `j` lies deeper than `maxDepth` levels. Walks with a
// stack of its own, so any depth is safe to ask about.
inline bool nestedWithin(const Json& j, int maxDepth = kMaxJsonDepth) {
    std::vector<std::pair<const Json*, int>> todo{{&j, 1}};
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth > maxDepth) return false;
        for (const auto& child : *v) todo.emplace_back(&child, depth + 1);
    }
    return true;
}

}  // namespace backend
