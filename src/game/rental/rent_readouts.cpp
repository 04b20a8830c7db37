// What the rental screens read: rent for a value and the profit.
#include <cmath>

#include "game/rental/player_rent_house_logic.hpp"

namespace game {

int32_t PlayerRentHouseLogic::GetRentMoneyFromBasedValue(int32_t baseValue) {
    // Single precision, in this order: the rents players have seen depend on its rounding.
    const float perMonth = static_cast<float>(baseValue) * 0.55f;
    return static_cast<int32_t>(std::trunc(perMonth * 0.01f));
}

int32_t PlayerRentHouseLogic::GetRentHousePortfolioTotalProfit() {
    int32_t total = 0;
    for (const auto& p : RentHousePreviousPortfolios) total += p.totalEarn;
    for (const RentHouse& r : RentHouses) {
        // A house no longer in the scene has no repairs to count.
        const auto info = GetRentHouseInfo(r.houseId);
        total += r.totalEarn - r.buyPrice - (info ? info->repairValue : 0);
    }
    return total;
}

}  // namespace game
