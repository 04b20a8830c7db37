#include "game/market/houses_holder_manager.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace game {

namespace {

std::string pictureKey(const std::string& houseID) { return houseID.substr(0, houseID.find('_')); }
}  // namespace

void HousesHolderManager::Awake() { ClaimInstance(this); }

eng::Picture HousesHolderManager::GetHouse(const std::string& houseID) {
    auto it = houseIndexer.find(pictureKey(houseID));
    return it == houseIndexer.end() ? eng::Picture() : it->second;
}

eng::Picture HousesHolderManager::GetGoodHouseCondition(const std::string& _houseID) {
    std::string id = _houseID;
    std::replace(id.begin(), id.end(), 'r', 'g');
    std::string key = pictureKey(id);
    eng::Log::info("GetGoodHouseCondition:" + key);
    auto it = houseIndexer.find(key);
    return it == houseIndexer.end() ? eng::Picture() : it->second;
}

void HousesHolderManager::describe(eng::Describe<HousesHolderManager>& d) {
    d.field("houseIndexer", &HousesHolderManager::houseIndexer);
    d.method("GetHouse", &HousesHolderManager::GetHouse);
    d.method("GetGoodHouseCondition", &HousesHolderManager::GetGoodHouseCondition);
}

ENG_COMPONENT(HousesHolderManager);

}  // namespace game
