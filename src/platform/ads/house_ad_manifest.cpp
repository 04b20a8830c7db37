/*
 * Reads, checks and writes the list of cards. Reading is all or nothing: the first bad entry
 * rejects the whole list with a reason that names the card, so code holding a manifest read here
 * can rely on its keys and ranges. Writing makes no checks of its own.
 */
#include "platform/ads/house_ad_manifest.hpp"

#include <nlohmann/json.hpp>

namespace plat {
namespace {

using Json = nlohmann::ordered_json;

// The same names the content store and the download cache accept.
bool isContentKey(const std::string& key) {
    // Letters, digits, '_', '-' and '.' pass, up to 200 characters: "card-1.png" is accepted,
    // while ".card" and "a/b" are not.
    if (key.empty() || key.size() > 200 || key.front() == '.') return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Lets each check report and return in one statement; error may be null when the caller wants no
// reason.
std::optional<HouseAdManifest> fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

// Compares as 64 bits before anything is narrowed to int, so 4294967297 is refused rather than
// read as 1. A number written as 1.0 is not an integer and fails too.
bool intIn(const Json& v, int lo, int hi) {
    return v.is_number_integer() && v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
}

}  // namespace

// The pointer leads into the map, so it holds only while the manifest lives and the entry stays.
const HouseAdCard* HouseAdManifest::find(const std::string& unit) const {
    auto it = cards.find(unit);
    return it == cards.end() ? nullptr : &it->second;
}

std::string houseAdManifestKey(const std::string& networkId) { return networkId + ".json"; }

std::optional<HouseAdManifest> readHouseAdManifest(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.size() > kHouseAdMaxManifestBytes) return fail(error, "the advert list is too large");
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // turns into an ordinary failure.
    const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail(error, "the advert list is not a JSON object");
    const auto cards = doc.find("cards");
    if (cards == doc.end() || !cards->is_object()) return fail(error, "the advert list has no cards");
    if (cards->size() > kHouseAdMaxCards) return fail(error, "the advert list has too many cards");
    HouseAdManifest out;
    for (const auto& [unit, entry] : cards->items()) {
        const std::string where = "card " + unit + ": ";
        if (unit.empty() || !entry.is_object()) return fail(error, where + "not an object");
        const auto content = entry.find("content");
        if (content == entry.end() || !content->is_string() || !isContentKey(content->get<std::string>()))
            return fail(error, where + "no usable content key");
        HouseAdCard card;
        card.content = content->get<std::string>();
        // The version may be left out and then stays 1; when present it must be in range, and the
        // upper bound of 1 << 30 fits an int.
        if (entry.contains("version")) {
            if (!intIn(entry["version"], 1, 1 << 30)) return fail(error, where + "the version is not a positive number");
            card.version = entry["version"].get<int>();
        }
        if (!entry.contains("width") || !entry.contains("height") || !intIn(entry["width"], 1, kHouseAdMaxSide) ||
            !intIn(entry["height"], 1, kHouseAdMaxSide))
            return fail(error, where + "the size is missing or out of range");
        card.width = entry["width"].get<int>();
        card.height = entry["height"].get<int>();
        out.cards.emplace(unit, std::move(card));
    }
    return out;
}

std::string writeHouseAdManifest(const HouseAdManifest& manifest) {
    // Units come out in the map's sorted order, whatever order they were read in.
    Json cards = Json::object();
    for (const auto& [unit, card] : manifest.cards)
        cards[unit] = Json{{"content", card.content}, {"version", card.version}, {"width", card.width},
                           {"height", card.height}};
    return Json{{"cards", cards}}.dump(2) + "\n";
}

}  // namespace plat
