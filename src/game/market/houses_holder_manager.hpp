#pragma once
// The index of downloaded house pictures by picture key ("hg3c2").
#include <map>
#include <string>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"
#include "engine/picture.hpp"

namespace game {

class HousesHolderManager : public eng::Component, public SingleInstance<HousesHolderManager> {
public:

    std::map<std::string, eng::Picture> houseIndexer;

    // The picture of a house ID (cut at the first '_'); no picture if not downloaded.
    eng::Picture GetHouse(const std::string& houseID);
    // The good-condition picture of a house ID: every 'r' becomes 'g' first.
    eng::Picture GetGoodHouseCondition(const std::string& _houseID);

    void Awake() override;
    static void describe(eng::Describe<HousesHolderManager>& d);
};

}  // namespace game
