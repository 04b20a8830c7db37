/*
 * Maps ServiceSettings to and from JSON through one table, in which each entry pairs a JSON name
 * with a getter and a setter. Writing walks the table and calls the getters; applying looks up
 * each incoming name and calls its setter on a copy of the settings. The copy replaces the
 * caller's settings only after the whole document was accepted, so a throw midway changes nothing.
 * A new setting needs one more entry in the table, and both directions then handle it.
 */
#include "backend/title_settings.hpp"

#include <functional>
#include <stdexcept>
#include <vector>

namespace backend {
namespace {

// One table row. The name is held as a bare pointer, so it must outlive the table; string literals
// do. The path given to the setter is the base directory, which only contentDir uses.
struct Member {
    const char* name;
    std::function<Json(const ServiceSettings&)> get;
    std::function<void(const Json&, ServiceSettings&, const std::filesystem::path&)> set;
};

// Converts a JSON value to T after checking its kind. The empty exceptions thrown inside are only
// signals: the handler below turns them, and whatever the conversion itself throws, into one
// message that names the setting.
template <typename T>
T as(const Json& value, const char* name) {
    try {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!value.is_string()) throw std::runtime_error("");
        } else if constexpr (std::is_integral_v<T>) {
            // Without this test a fraction could be converted to a whole number instead of being
            // refused: 1.5 fails here, 15 passes.
            if (!value.is_number_integer()) throw std::runtime_error("");
            // A negative number must be caught while still signed, because converting -1 to an
            // unsigned type would wrap to a huge limit.
            if constexpr (std::is_unsigned_v<T>)
                if (value.get<std::int64_t>() < 0) throw std::runtime_error("");
        }
        return value.get<T>();
    } catch (const std::exception&) {
        throw std::runtime_error(std::string("title setting \"") + name + "\" has a value of the wrong kind");
    }
}

// Builds the row for a field that needs nothing beyond the kind check. The member pointer is
// captured by value, so the same row works on whichever ServiceSettings it is handed, including
// the working copy made in applyTitleSettings.
template <typename T>
Member plain(const char* name, T ServiceSettings::*field) {
    return {name, [field](const ServiceSettings& s) { return Json(s.*field); },
            [field, name](const Json& v, ServiceSettings& s, const std::filesystem::path&) { s.*field = as<T>(v, name); }};
}

const std::vector<Member>& members() {
    // Built once, on the first call, and shared from then on. Initialisation of a local static is
    // thread-safe, and the const reference keeps callers from altering the table.
    static const std::vector<Member> list = [] {
        std::vector<Member> m;
        m.push_back(plain("titleId", &ServiceSettings::titleId));
        m.push_back({"startingBalances",
                     [](const ServiceSettings& s) {
                         Json j = Json::object();
                         for (const auto& [code, amount] : s.startingBalances) j[code] = amount;
                         return j;
                     },
                     [](const Json& v, ServiceSettings& s, const std::filesystem::path&) {
                         if (!v.is_object()) throw std::runtime_error("title setting \"startingBalances\" must be an object");
                         // Gathered in a separate map that then replaces the old one whole, so
                         // balances are not merged: applying {"AA": 5} over AA=1 and BB=2 leaves
                         // AA=5 alone.
                         std::map<std::string, std::int32_t> balances;
                         for (const auto& [code, amount] : v.items()) {
                             if (code.size() != 2) throw std::runtime_error("currency codes are two letters, not \"" + code + "\"");
                             balances[code] = as<std::int32_t>(amount, "startingBalances");
                         }
                         s.startingBalances = std::move(balances);
                     }});
        m.push_back(plain("maxKeysPerUpdate", &ServiceSettings::maxKeysPerUpdate));
        m.push_back(plain("maxKeyBytes", &ServiceSettings::maxKeyBytes));
        m.push_back(plain("maxValueBytes", &ServiceSettings::maxValueBytes));
        m.push_back(plain("maxTotalDataBytes", &ServiceSettings::maxTotalDataBytes));
        m.push_back(plain("maxLeaderboardRows", &ServiceSettings::maxLeaderboardRows));
        m.push_back(plain("minDisplayNameChars", &ServiceSettings::minDisplayNameChars));
        m.push_back(plain("maxDisplayNameChars", &ServiceSettings::maxDisplayNameChars));
        m.push_back(plain("minPasswordChars", &ServiceSettings::minPasswordChars));
        m.push_back(plain("maxPasswordChars", &ServiceSettings::maxPasswordChars));
        m.push_back(plain("maxPushTextChars", &ServiceSettings::maxPushTextChars));
        m.push_back(plain("maxKeysPerRead", &ServiceSettings::maxKeysPerRead));
        m.push_back(plain("maxPushMessagesPerPoll", &ServiceSettings::maxPushMessagesPerPoll));
        m.push_back(plain("maxUrlBytes", &ServiceSettings::maxUrlBytes));
        m.push_back(plain("maxDeviceIdBytes", &ServiceSettings::maxDeviceIdBytes));
        m.push_back(plain("sessionLifetimeSeconds", &ServiceSettings::sessionLifetimeSeconds));
        m.push_back(plain("socialTokenLifetimeSeconds", &ServiceSettings::socialTokenLifetimeSeconds));
        m.push_back(plain("recoveryTokenLifetimeSeconds", &ServiceSettings::recoveryTokenLifetimeSeconds));
        m.push_back(plain("maxFailedSignInsPerAccount", &ServiceSettings::maxFailedSignInsPerAccount));
        m.push_back(plain("maxFailedSignInsPerAddress", &ServiceSettings::maxFailedSignInsPerAddress));
        m.push_back(plain("failedSignInWindowSeconds", &ServiceSettings::failedSignInWindowSeconds));
        // Handled by hand because a path is stored as a string in JSON and a relative one has to
        // be resolved on the way in.
        m.push_back({"contentDir", [](const ServiceSettings& s) { return Json(s.contentDir.string()); },
                     [](const Json& v, ServiceSettings& s, const std::filesystem::path& base) {
                         const std::filesystem::path p = as<std::string>(v, "contentDir");
                         // An empty path stays empty; joined to the base it would name the base
                         // directory itself. With base "/srv/title", "data" becomes
                         // "/srv/title/data" while "/data" is kept as it is.
                         s.contentDir = p.is_absolute() || p.empty() ? p : base / p;
                     }});
        m.push_back({"passwordHashStrength",
                     [](const ServiceSettings& s) {
                         // Whatever is not Minimum is written as "interactive", so a further
                         // strength would need its own text here and in the setter below.
                         return Json(s.passwordHashStrength == PasswordHashStrength::Minimum ? "minimum" : "interactive");
                     },
                     [](const Json& v, ServiceSettings& s, const std::filesystem::path&) {
                         // The match is exact and case-sensitive: "Minimum" is refused.
                         const auto text = as<std::string>(v, "passwordHashStrength");
                         if (text == "interactive") s.passwordHashStrength = PasswordHashStrength::Interactive;
                         else if (text == "minimum") s.passwordHashStrength = PasswordHashStrength::Minimum;
                         else throw std::runtime_error("title setting \"passwordHashStrength\" is \"interactive\" or \"minimum\"");
                     }});
        m.push_back(plain("passwordOpsLimit", &ServiceSettings::passwordOpsLimit));
        m.push_back(plain("passwordMemLimit", &ServiceSettings::passwordMemLimit));
        m.push_back(plain("defaultCatalogVersion", &ServiceSettings::defaultCatalogVersion));
        m.push_back(plain("mailFrom", &ServiceSettings::mailFrom));
        m.push_back(plain("pushAppId", &ServiceSettings::pushAppId));
        m.push_back(plain("receiptKey", &ServiceSettings::receiptKey));
        m.push_back(plain("maxReceiptBytes", &ServiceSettings::maxReceiptBytes));
        return m;
    }();
    return list;
}

}  // namespace

// Reads through the same rows that applyTitleSettings writes through, so the names in the output
// are the names accepted as input.
Json titleSettingsToJson(const ServiceSettings& settings) {
    Json j = Json::object();
    for (const auto& m : members()) j[m.name] = m.get(settings);
    return j;
}

void applyTitleSettings(const Json& json, ServiceSettings& settings, const std::filesystem::path& base) {
    if (!json.is_object()) throw std::runtime_error("the title settings must be one JSON object");
    // Setters work on this copy. If the third of five members is bad, the two already applied are
    // discarded with it.
    ServiceSettings next = settings;
    for (const auto& [name, value] : json.items()) {
        const Member* found = nullptr;
        // A linear search is enough for a short table. The comparison is between a std::string and
        // a C string, so it compares text and not pointers.
        for (const auto& m : members())
            if (name == m.name) found = &m;
        if (!found) throw std::runtime_error("unknown title setting \"" + name + "\"");
        found->set(value, next, base);
    }
    // Reached only when no member threw. An empty object also gets here and leaves the values as
    // they were.
    settings = std::move(next);
}

}  // namespace backend
