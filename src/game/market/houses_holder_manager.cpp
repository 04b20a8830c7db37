/*
 * Stores pictures by picture key and finds them again from a house ID or a combination of
 * condition, level and colour. A picture arriving on demand also drives the scene controller: its
 * key is parsed, the parts are written into the controller's fields, PostHouseGeneration is
 * called, and the key is then struck off the waiting list. GetHouse by combination overwrites
 * currentHouseID, so GetHouseID has to be read before the next such call.
 */
#include "game/market/houses_holder_manager.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/method_call.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/prediction_values.hpp"
#include "game/services/bundles_manager.hpp"

namespace game {

namespace {

// "hg3c2_123456" gives "hg3c2". Without an underscore find returns npos, and substr then keeps the
// whole string.
std::string pictureKey(const std::string& houseID) { return houseID.substr(0, houseID.find('_')); }

// For a string of nothing but spaces the forward search ends at the end and the backward one at
// the beginning, so b < e fails and the result is empty. The unsigned char parameter matters
// because isspace is undefined for negative values.
std::string trimmed(const std::string& s) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), isSpace);
    auto e = std::find_if_not(s.rbegin(), s.rend(), isSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

// A miss must not add an empty entry to the index: AddHouse would then find the key taken and drop
// the real picture.
eng::Picture lookUp(const std::map<std::string, eng::Picture>& index, const std::string& key) {
    auto it = index.find(key);
    return it == index.end() ? eng::Picture() : it->second;
}

// The scene controller's generation state and PostHouseGeneration, reached by the names it
// describes, so the picture index does not depend on the whole game scene.
void completePendingEntry(int32_t level, int32_t color, const std::string& condition) {
    GameController* controller = GameController::Instance();
    if (!controller) {
        eng::Log::error("AddHouse: no game scene waits for an on-demand house");
        return;
    }
    const eng::TypeInfo& type = controller->type();
    eng::JsonContext live;
    live.mode = eng::JsonMode::Live;
    try {
        // PostHouseGeneration is called without arguments, so the three fields must be written
        // before it. If one of them fails, the call is not made, but fields already written keep
        // their new values.
        const std::pair<const char*, eng::Json> state[] = {
            {"houselevel", level}, {"houseColor", color}, {"houseCondition", condition}};
        for (const auto& [name, value] : state) {
            const eng::FieldInfo* f = type.findField(name);
            if (!f) throw eng::FieldError(name, "GameController does not describe it");
            f->ops->fromJson(value, f->access(controller->described()), live);
        }
        eng::callMethod(*controller, "PostHouseGeneration", eng::Json::array(), live);
    } catch (const std::exception& e) {
        // The error ends here, so AddHouse still takes the key off the waiting list after a failed
        // completion.
        eng::Log::error(std::string("AddHouse: cannot complete the listing entry: ") + e.what());
    }
}

}  // namespace

void HousesHolderManager::Awake() { ClaimInstance(this); }

void HousesHolderManager::AddHouse(eng::Picture _houseSprite, const std::string& _houseID, bool _isOnDemand) {
    const std::string key = trimmed(_houseID);
    // The first picture under a key stays; try_emplace ignores a later one with the same key.
    houseIndexer.try_emplace(key, std::move(_houseSprite));
    if (!_isOnDemand) return;

    // Only a picture asked for on demand completes the waiting entry: another one arriving
    // meanwhile (the renovated look of a house just bought) would give it the wrong house.
    BundlesManager* bundles = BundlesManager::Instance();
    // Without a BundlesManager there is no list to check against, and the entry is completed
    // anyway.
    if (bundles) {
        auto& waiting = bundles->onDemandHouseIDs;
        if (std::find(waiting.begin(), waiting.end(), key) == waiting.end()) return;
    }
    // "hg3c2" yields level 3, colour 2 and condition "g".
    completePendingEntry(PredictionValues::ExtractLevel(key), PredictionValues::ExtractColor(key),
                         std::string(1, PredictionValues::ExtractCondition(key)));
    if (bundles) {
        // Searched anew, because an iterator taken before the call above would dangle if that call
        // changed the list. One occurrence is removed, and the on-demand flag drops only when no
        // key is left waiting.
        auto& waiting = bundles->onDemandHouseIDs;
        if (auto it = std::find(waiting.begin(), waiting.end(), key); it != waiting.end()) waiting.erase(it);
        if (waiting.empty()) bundles->isOnDemand = false;
    }
}

eng::Picture HousesHolderManager::GetHouse(HouseCondition _hc, int32_t _houseLevel, int32_t _color) {
    // Good, level 3 and colour 2 give "hg3c2"; any other condition takes "hr". The format must
    // match the keys pictures arrive under, or the lookup finds nothing.
    const std::string key = std::string(_hc == HouseCondition::Good ? "hg" : "hr") + std::to_string(_houseLevel) +
                            "c" + std::to_string(_color);
    // Adds a random six-digit suffix. The ID is set before the lookup, so it is new even when no
    // picture is found.
    currentHouseID = key + "_" + std::to_string(eng::Random::Range(100000, 1000000));
    return lookUp(houseIndexer, key);
}

eng::Picture HousesHolderManager::GetHouse(const std::string& houseID) {
    return lookUp(houseIndexer, pictureKey(houseID));
}

eng::Picture HousesHolderManager::GetGoodHouseCondition(const std::string& _houseID) {
    std::string id = _houseID;
    // In an ID of the form "hr3c2_123456" the condition letter is the only 'r', so replacing them
    // all changes just that: the key becomes "hg3c2".
    std::replace(id.begin(), id.end(), 'r', 'g');
    const std::string key = pictureKey(id);
    eng::Log::debug("GetGoodHouseCondition:" + key);
    return lookUp(houseIndexer, key);
}

std::string HousesHolderManager::GetHouseID() { return currentHouseID; }

void HousesHolderManager::describe(eng::Describe<HousesHolderManager>& d) {
    d.field("houseIndexer", &HousesHolderManager::houseIndexer);
    d.field("currentHouseID", &HousesHolderManager::currentHouseID);
    d.method("AddHouse", &HousesHolderManager::AddHouse);
    // GetHouse is overloaded, so the cast has to name the signature; both overloads are described
    // under the same name.
    d.method("GetHouse", static_cast<eng::Picture (HousesHolderManager::*)(HouseCondition, int32_t, int32_t)>(
                             &HousesHolderManager::GetHouse));
    d.method("GetHouse",
             static_cast<eng::Picture (HousesHolderManager::*)(const std::string&)>(&HousesHolderManager::GetHouse));
    d.method("GetGoodHouseCondition", &HousesHolderManager::GetGoodHouseCondition);
    d.method("GetHouseID", &HousesHolderManager::GetHouseID);
}

ENG_COMPONENT(HousesHolderManager);

}  // namespace game
