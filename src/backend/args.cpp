/*
 * Reads named parameters out of a JSON object and checks their types on the way. The getters go
 * through find(), which treats a missing name and a null value alike; the opt variants then return
 * nothing, while text() and integer() refuse. Each refusal goes through invalid() as a
 * ServiceError with InvalidParams that names the parameter.
 */
#include "backend/args.hpp"

#include "backend/errors.hpp"
#include "backend/text_checks.hpp"

namespace backend {

// Never returns; callers rely on that and use the value right after the check.
void invalid(const std::string& message) { throw ServiceError(ErrorCode::InvalidParams, message); }

void checkPlainText(const std::string& value, const char* what) {
    if (!isValidUtf8(value) || hasControlCharacters(value))
        invalid(std::string(what) + " must be text without control characters");
}

// Null is accepted and acts as an object with no parameters.
Args::Args(const Json& args) : args_(args) {
    if (!args_.is_null() && !args_.is_object()) invalid("the parameters must be an object");
}

// The pointer leads into the JSON held by args_ and must not be used after that is gone.
const Json* Args::find(const char* name) const {
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(name);
    if (it == args_.end() || it->is_null()) return nullptr;
    return &*it;
}

bool Args::has(const char* name) const { return find(name) != nullptr; }

std::optional<std::string> Args::optText(const char* name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_string()) invalid(std::string(name) + " must be a string");
    std::string s = v->get<std::string>();
    checkPlainText(s, name);
    return s;
}

std::string Args::text(const char* name) const {
    auto v = optText(name);
    if (!v) invalid(std::string(name) + " is required");
    return *v;
}

std::optional<std::int64_t> Args::optInteger(const char* name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) invalid(std::string(name) + " is out of range");
        return static_cast<std::int64_t>(u);
    }
    // Numbers with a fraction part end up here too, even 3.0, since the parser stores them as
    // floating point.
    invalid(std::string(name) + " must be an integer");
}

std::int64_t Args::integer(const char* name) const {
    auto v = optInteger(name);
    if (!v) invalid(std::string(name) + " is required");
    return *v;
}

bool Args::flag(const char* name, bool fallback) const {
    const Json* v = find(name);
    if (!v) return fallback;
    if (!v->is_boolean()) invalid(std::string(name) + " must be true or false");
    return v->get<bool>();
}

std::optional<std::vector<std::string>> Args::optTexts(const char* name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_array()) invalid(std::string(name) + " must be an array of strings");
    // An empty array yields an empty list, which a caller can tell apart from a missing parameter.
    std::vector<std::string> out;
    for (const auto& item : *v) {
        if (!item.is_string()) invalid(std::string(name) + " must be an array of strings");
        out.push_back(item.get<std::string>());
        checkPlainText(out.back(), name);
    }
    return out;
}

const Json* Args::optObject(const char* name) const {
    const Json* v = find(name);
    if (v && !v->is_object()) invalid(std::string(name) + " must be an object");
    return v;
}

}  // namespace backend
