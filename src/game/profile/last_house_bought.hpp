#pragma once
// The last house sold while no other house was in progress, kept under "lasthouse" so the
// next start can still show it.
#include <cstdint>
#include <string>

#include "engine/describe.hpp"

namespace game {

struct LastHouseBought {
    std::string houseID;  // picture id of the sold house
    int32_t spentValue = 0;
    int32_t soldValue = 0;

    static void describe(eng::Describe<LastHouseBought>& d) {
        d.field("houseID", &LastHouseBought::houseID);
        d.field("spentValue", &LastHouseBought::spentValue);
        d.field("soldValue", &LastHouseBought::soldValue);
    }
};

}  // namespace game
