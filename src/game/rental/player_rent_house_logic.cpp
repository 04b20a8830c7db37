#include "game/rental/player_rent_house_logic.hpp"

#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace game {

void PlayerRentHouseLogic::Awake() { ClaimInstance(this); }

const RentHouse* PlayerRentHouseLogic::GetRentHouse(const std::string& houseId) const {
    for (auto& r : rentHouses)
        if (r.houseId == houseId) return &r;
    return nullptr;
}

bool PlayerRentHouseLogic::IsThisHouseForRent(const std::string& houseId) { return GetRentHouse(houseId) != nullptr; }

bool PlayerRentHouseLogic::HasAnyOneRentedThisHouse(const std::string& houseId) {
    const RentHouse* r = GetRentHouse(houseId);
    if (!r) return false;
    switch (r->status) {
        case RentHouseStatus::IS_RENTED:
        case RentHouseStatus::PAST_DUE:
        case RentHouseStatus::IS_EVICT:
        case RentHouseStatus::IS_ENDED:
        case RentHouseStatus::NEED_EMERGENCY_REPAIR:
        case RentHouseStatus::IS_EMERGENCY_REPAIR:
            return true;
        default:
            return false;
    }
}

int32_t PlayerRentHouseLogic::GetRentHousePortfolioTotalProfit() {
    // No rent is recorded on a rental yet, so each costs what was spent on its house.
    int64_t profit = 0;
    for (const HouseBaseValueHolder* house : world().FindObjectsOfType<HouseBaseValueHolder>(true))
        if (GetRentHouse(house->houseID)) profit -= house->spentNumber;
    return static_cast<int32_t>(profit);
}

void PlayerRentHouseLogic::describe(eng::Describe<PlayerRentHouseLogic>& d) {
    d.field("rentHouses", &PlayerRentHouseLogic::rentHouses);
    d.method("IsThisHouseForRent", &PlayerRentHouseLogic::IsThisHouseForRent);
    d.method("HasAnyOneRentedThisHouse", &PlayerRentHouseLogic::HasAnyOneRentedThisHouse);
    d.method("GetRentHousePortfolioTotalProfit", &PlayerRentHouseLogic::GetRentHousePortfolioTotalProfit);
}

ENG_COMPONENT(PlayerRentHouseLogic);

}  // namespace game
