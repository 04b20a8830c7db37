#pragma once
// TEMPORARY: the shared enumerations this folder needs, until src/game/common has them.
// Delete this file and include the common header instead as soon as it lands.
#include <cstdint>

namespace game {

enum class SpecsTimerType : int32_t { paint = 0, flooring = 1, bathroom = 2, kitchen = 3, roof = 4, curb = 5 };

enum class WrokerManager : int32_t {
    handyman = 0,
    paintingcrew = 1,
    floorlayers = 2,
    kitchenspecialist = 3,
    bathroomspecialist = 4,
    landscaper = 5,
    roofers = 6,
    projectmanager = 7,
    generalcontractor = 8,
    landscapearch = 9,
    arch = 10,
};

enum class BuyerRequest : int32_t { fixPaint = 0, fixFlooring = 1, fixBathroom = 2, fixKitchen = 3, fixRoof = 4, fixCurb = 5 };

enum class houseValueStatus : int32_t { foreClosure = 0, shortSale = 1, normal = 2 };

enum class HouseObjectiveEnum : int32_t { Sale = 0, Rent = 1 };

}  // namespace game
