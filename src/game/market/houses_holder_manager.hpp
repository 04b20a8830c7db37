#pragma once
// The index of downloaded house pictures by picture key ("hg3c2"), and the place house IDs
// are minted. The picture download hands every arriving picture to AddHouse.
#include <cstdint>
#include <map>
#include <string>

#include "engine/component.hpp"
#include "engine/picture.hpp"
#include "game/common/enums.hpp"
#include "game/common/single_instance.hpp"

namespace game {

class HousesHolderManager : public eng::Component, public SingleInstance<HousesHolderManager> {
public:
    using HouseCondition = game::HouseCondition;

    std::map<std::string, eng::Picture> houseIndexer;
    std::string currentHouseID;

    // A picture arrived under a picture key. On demand, it completes the listing entry the
    // scene controller is waiting to fill.
    void AddHouse(eng::Picture _houseSprite, const std::string& _houseID, bool _isOnDemand);
    // The picture of that combination; mints a new house ID into currentHouseID.
    eng::Picture GetHouse(HouseCondition _hc, int32_t _houseLevel, int32_t _color);
    // The picture of a house ID (cut at the first '_'); no picture if not downloaded.
    eng::Picture GetHouse(const std::string& houseID);
    // The good-condition picture of a house ID: every 'r' becomes 'g' first.
    eng::Picture GetGoodHouseCondition(const std::string& _houseID);
    std::string GetHouseID();

    void Awake() override;
    static void describe(eng::Describe<HousesHolderManager>& d);
};

}  // namespace game
