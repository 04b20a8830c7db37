#pragma once
// The rental portfolio: one rental record per house bought to rent.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"

namespace game {

enum class RentHouseStatus : int32_t {
    IS_RENTED = 0,
    FREE = 1,
    PAST_DUE = 2,
    IS_EVICT = 3,
    IS_ENDED = 4,
    NEED_EMERGENCY_REPAIR = 5,
    IS_EMERGENCY_REPAIR = 6,
    TENANT_BREAK_LEASE = 7,
};

struct RentHouse {
    std::string houseId;
    RentHouseStatus status = RentHouseStatus::FREE;
    static void describe(eng::Describe<RentHouse>& d) {
        d.field("houseId", &RentHouse::houseId);
        d.field("status", &RentHouse::status);
    }
};

class PlayerRentHouseLogic : public eng::Component, public SingleInstance<PlayerRentHouseLogic> {
public:

    std::vector<RentHouse> rentHouses;

    const RentHouse* GetRentHouse(const std::string& houseId) const;
    // A record with this id exists, whatever its status.
    bool IsThisHouseForRent(const std::string& houseId);
    // The house has had a tenant and is neither waiting for one nor abandoned.
    bool HasAnyOneRentedThisHouse(const std::string& houseId);
    // Rent earned less what the rentals cost: their price and every repair.
    int32_t GetRentHousePortfolioTotalProfit();

    void Awake() override;
    static void describe(eng::Describe<PlayerRentHouseLogic>& d);
};

}  // namespace game
