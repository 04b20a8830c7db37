// The social network's side of the service: local identities signing in with the secret
// their device keeps, the access tokens they get, and the graph queries answered for them.
#include <algorithm>
#include <sstream>

#include "backend/args.hpp"
#include "backend/secrets.hpp"
#include "backend/service.hpp"
#include "backend/validation.hpp"

namespace backend {
namespace {

// Signs in social identities and answers graph queries about them. socialSignIn finds or creates
// the identity behind a device key and issues a token; graphQuery turns such a token back into an
// identity and answers by route. The store is given digests of the key and the token, while the
// token itself goes only into the reply.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// "a=1&b=2" -> value of one parameter, or nullopt.
std::optional<std::string> queryParam(const std::string& query, const std::string& name) {
    std::stringstream ss(query);
    std::string part;
    while (std::getline(ss, part, '&')) {
        const auto eq = part.find('=');
        // The first match wins, and a name without "=" gives an empty string, not nullopt. Values
        // are returned as written, with no percent-decoding.
        if (part.substr(0, eq) == name) return eq == std::string::npos ? "" : part.substr(eq + 1);
    }
    return std::nullopt;
}

Json pictureData(const SocialIdentity& who) {
    return Json{{"data", Json{{"is_silhouette", who.pictureUrl.empty()}, {"url", who.pictureUrl}}}};
}

Json fieldValue(const SocialIdentity& who, const std::string& field) {
    if (field == "id") return who.id;
    if (field == "first_name") return who.firstName;
    if (field == "last_name") return who.lastName;
    // The trim removes the stray space when either name is empty.
    if (field == "name") return trim(who.firstName + " " + who.lastName);
    if (field == "email") return who.email;
    if (field == "picture") return pictureData(who);
    // The function has no return after this, so invalid must not come back.
    invalid("unknown field " + field);
}

}  // namespace

Json Service::socialSignIn(const Json& args, const Caller&) {
    const Args a(args);
    const std::string key = a.text("identityKey");
    if (key.size() < 32) invalid("identityKey must have at least 32 characters");
    const std::string digest = tokenDigest(key);
    auto identity = store_.identityByKey(digest);
    // Names, email and picture are used only when the key is new; later sign-ins ignore them and
    // keep the stored identity.
    if (!identity) {
        SocialIdentity fresh;
        fresh.keyDigest = digest;
        fresh.firstName = a.optText("firstName").value_or("");
        fresh.lastName = a.optText("lastName").value_or("");
        fresh.email = a.optText("email").value_or("");
        fresh.pictureUrl = a.optText("pictureUrl").value_or("");
        if (!fresh.email.empty()) checkEmail(fresh.email);
        checkUrl(settings_, fresh.pictureUrl, "pictureUrl");
        if (fresh.firstName.size() > 100 || fresh.lastName.size() > 100) invalid("names may have at most 100 bytes");
        // Draws again until the id is unused.
        do fresh.id = randomDecimalId(15);
        while (store_.identityById(fresh.id));
        store_.createIdentity(fresh);
        identity = fresh;
        log("new social identity " + fresh.id);
    }
    static const std::vector<std::string> known{"public_profile", "email", "user_friends"};
    Json granted = Json::array();
    // Unknown permission names are dropped without an error, and a request without a list gets
    // public_profile.
    for (const auto& p : a.optTexts("permissions").value_or(std::vector<std::string>{"public_profile"}))
        if (std::find(known.begin(), known.end(), p) != known.end()) granted.push_back(p);
    const std::string token = randomToken();
    // The lifetime is in seconds and the clock in milliseconds: 3600 becomes 3600000.
    const std::int64_t expires = clock_() + settings_.socialTokenLifetimeSeconds * 1000;
    store_.putSocialToken(tokenDigest(token), identity->id, expires);
    return Json{{"accessToken", token}, {"userId", identity->id}, {"expires", formatUtcMs(expires)},
                {"grantedPermissions", granted}};
}

Json Service::graphQuery(const Json& args, const Caller&) {
    const Args a(args);
    const std::string id = identityFromToken(a.text("accessToken"));
    // A token can still resolve after its identity has gone, so the lookup result is checked.
    const auto who = store_.identityById(id);
    if (!who) throw ServiceError(ErrorCode::InvalidSocialToken, "the identity is gone");
    const std::string path = a.text("path");
    // "/me/friends/?limit=5" splits into the route "/me/friends/", whose trailing slash is then
    // dropped, and the query "limit=5".
    const auto q = path.find('?');
    std::string route = path.substr(0, q);
    const std::string query = q == std::string::npos ? "" : path.substr(q + 1);
    while (route.size() > 1 && route.back() == '/') route.pop_back();

    if (route == "/me") {
        Json out = Json::object();
        const std::string fields = queryParam(query, "fields").value_or("id,name");
        std::stringstream ss(fields);
        std::string field;
        while (std::getline(ss, field, ',')) {
            field = trim(field);
            // Blank names, as in "id,,name", are skipped; an unknown one fails the whole query.
            if (!field.empty()) out[field] = fieldValue(*who, field);
        }
        // The id is part of the reply even when fields does not ask for it.
        if (!out.contains("id")) out["id"] = who->id;
        return out;
    }
    if (route == "/me/picture") {
        // A missing redirect counts as "true", so the client must send redirect=false explicitly.
        if (queryParam(query, "redirect").value_or("true") != "false")
            invalid("the picture is answered as data only (redirect=false)");
        return pictureData(*who);
    }
    if (route == "/me/friends") {
        Json data = Json::array();
        for (const auto& f : store_.friendsOf(who->id))
            if (auto friendIdentity = store_.identityById(f))
                data.push_back(Json{{"id", friendIdentity->id}, {"name", fieldValue(*friendIdentity, "name")}});
        // Friends whose identity is not found were skipped above, so the total matches the entries
        // returned.
        const auto count = data.size();
        return Json{{"data", data}, {"summary", Json{{"total_count", count}}}};
    }
    throw ServiceError(ErrorCode::NotFound, "no graph route " + route);
}

}  // namespace backend
