#pragma once
// What a crew or manager costs on one house: cash for crews, gems for managers, both by floor
// area. A crew whose specs any buyer has asked about costs a tenth more.
#include <cstdint>

#include "game/flip/house_base_value_holder.hpp"

namespace game {

inline bool IsManagerKind(WrokerManager wm) {
    return static_cast<int32_t>(wm) >= static_cast<int32_t>(WrokerManager::projectmanager);
}

// The price before any surcharge, computed in float from the int floor area as the game
// always has, and truncated.
int32_t BaseHirePrice(WrokerManager wm, int32_t space);

// Whether a request of any buyer, met or not, touches the crew's specs.
bool HireSurchargeApplies(WrokerManager wm, const RequestMapList& requests);

int32_t HirePrice(WrokerManager wm, int32_t space, bool surcharge);

}  // namespace game
