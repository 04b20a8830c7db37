#pragma once
#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace backend {

// Member order matters to the game's readers, so every reply keeps insertion order.
using Json = nlohmann::ordered_json;

// Requests nest no deeper than this: copying or walking a value recurses, so a deeper one
// could overflow the stack.
constexpr int kMaxRequestDepth = 64;

// True when no array or object inside `j` lies deeper than `maxDepth` levels. Walks with a
// stack of its own, so any depth is safe to ask about.
inline bool nestedWithin(const Json& j, int maxDepth) {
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
