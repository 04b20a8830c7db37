#pragma once
// Reading JSON text that comes from outside the program: files, the automation line, stored
// records. Nesting is bounded here because copying, comparing or walking a value recurses,
// so a deep enough one would overflow the stack long after it was parsed.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

constexpr int kMaxJsonDepth = 64;

// Malformed, too deeply nested or holding a number no double can take.
class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class J = nlohmann::ordered_json>
J parseJsonText(std::string_view text) {
    auto bounded = [](int depth, typename J::parse_event_t event, J&) {
        if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw JsonTextError("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return true;
    };
    try {
        return J::parse(text, bounded);
    } catch (const typename J::exception& e) {
        // 1e400 ends here too: it is no parse error to the library but an out-of-range one.
        throw JsonTextError(e.what());
    }
}

}  // namespace eng
