// What the rental screens read: rent for a value, the month and lease progress, the gem
// prices of the speed-ups, the open emergency, the income to come and the profit.
#include <cmath>

#include "game/profile/player_data_warehouse.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/rent_math.hpp"

namespace game {
namespace {

// Part of a running span gone by; 0 for a span never set.
float progress(int64_t now, int64_t start, int64_t end) {
    if (end == start) return 0;
    // The result is not clamped: 100 to 300 gives 0.25 at 150, and more than 1 once the end has
    // passed.
    return static_cast<float>(now - start) / static_cast<float>(end - start);
}

}  // namespace

int32_t PlayerRentHouseLogic::GetRentMoneyFromBasedValue(int32_t baseValue) {
    // Single precision, in this order: the rents players have seen depend on its rounding.
    const float perMonth = static_cast<float>(baseValue) * 0.55f;
    // The fraction is dropped: a value of 123456 gives 67900.8, then 679.008, so the rent is 679.
    return static_cast<int32_t>(std::trunc(perMonth * 0.01f));
}

// An unknown id gives an info with its default values, as in the other lookups by id here.
RentHouseMoneyCollectInfo PlayerRentHouseLogic::GetRentHouseMoneyCollect(std::string id) {
    RentHouseMoneyCollectInfo info;
    const RentHouse* r = GetRentHouse(id);
    if (!r) return info;
    info.status = r->status;
    info.moneyCollect = r->collectPayment;
    if (r->status != RentHouseStatus::IS_RENTED) {
        // Without a running lease no month is filling up, so the bar is either full, with money
        // waiting, or empty.
        info.timeProgress = r->collectPayment >= 1 ? 1.0f : 0.0f;
        return info;
    }
    // Guards the divisions below; status and money are already filled in by now.
    if (monthInSeconds <= 0) return info;
    // A tenant past due stops the month where the paying stopped.
    const int64_t reference = r->rent_pastDueTime > 0 && r->rent_pastDueTime < time ? r->rent_pastDueTime
                                                                                    : std::min(time, r->rent_endTime);
    int64_t e = reference - r->rent_lastCollected;
    // Whole months are taken off so that only the current one shows. With a month of 100, last
    // collected at 1000 and a reference of 1250, e is 250, k is 2 and 50 remains, a progress of
    // 0.5.
    const int64_t k = e / monthInSeconds;
    if (k >= 1) e -= k * monthInSeconds;
    info.timeProgress = static_cast<float>(e) / static_cast<float>(monthInSeconds);
    return info;
}

RentHouseContract PlayerRentHouseLogic::GetRentHouseCurrentContract(std::string id) {
    RentHouseContract c;
    const RentHouse* r = GetRentHouse(id);
    if (!r) return c;
    const int64_t now = time;
    c.status = r->status;
    // Worked out for each status, while gemCost, customProgress and timeCost depend on the case
    // below.
    c.contractProgress = progress(now, r->rent_startTime, r->rent_endTime);
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const int32_t level = wallet ? wallet->level : 0;
    switch (r->status) {
        // With four months left, 4 × 0.6 is 2.4, cut to 2, so the price is 5 gems.
        case RentHouseStatus::IS_RENTED:
            // Breaking the lease: 0.6 gems a month left, plus 3.
            if (monthInSeconds > 0)
                c.gemCost = static_cast<int32_t>(std::trunc(static_cast<float>(r->rent_endTime - now) * 0.6f /
                                                            static_cast<float>(monthInSeconds))) +
                            3;
            break;
        // The price follows the player's level: level 5 pays 18 gems here and 7 + 3 = 10 for a
        // repair, where 7.5 is cut to 7.
        case RentHouseStatus::IS_EVICT:
            c.gemCost = level * 3 + 3;
            c.customProgress = progress(now, r->rent_startEvictTime, r->rent_endEvictTime);
            c.timeCost = r->rent_endEvictTime - now;
            break;
        case RentHouseStatus::IS_EMERGENCY_REPAIR:
            c.gemCost = static_cast<int32_t>(std::trunc(static_cast<float>(level) * 1.5f)) + 3;
            c.customProgress = progress(now, r->rent_startFixEmergencyTime, r->rent_endFixEmergencyTime);
            c.timeCost = r->rent_endFixEmergencyTime - now;
            break;
        default:
            break;
    }
    return c;
}

// Reports the first house in list order that waits for a repair decision; with none, the info
// keeps its defaults.
RentHouseEmergencyInfo PlayerRentHouseLogic::GetRentHouseEmergencyInfo() {
    RentHouseEmergencyInfo info;
    for (const RentHouse& r : RentHouses) {
        if (r.status != RentHouseStatus::NEED_EMERGENCY_REPAIR) continue;
        info.id = r.houseId;
        // An event without an entry leaves text and image at their defaults, but cost and time-out
        // are still filled in below.
        if (auto it = emergencyEventDict.find(static_cast<int32_t>(r.emergencyEvt)); it != emergencyEventDict.end()) {
            info.content = it->second.content;
            info.image = it->second.image;
        }
        info.moneyCost = r.emergencyCost;
        info.timeOut = rent::wrap32(r.rent_emergencyEndContractTime - time);
        break;
    }
    return info;
}

// Also answers while the repair is running, unlike the search above, and fills in only the text
// and the image.
RentHouseEmergencyInfo PlayerRentHouseLogic::GetRentHouseEmergencyInfo(std::string id) {
    RentHouseEmergencyInfo info;
    const RentHouse* r = GetRentHouse(id);
    if (!r || (r->status != RentHouseStatus::NEED_EMERGENCY_REPAIR && r->status != RentHouseStatus::IS_EMERGENCY_REPAIR))
        return info;
    if (auto it = emergencyEventDict.find(static_cast<int32_t>(r->emergencyEvt)); it != emergencyEventDict.end()) {
        info.content = it->second.content;
        info.image = it->second.image;
    }
    return info;
}

// The pointer leads into RentHouses, so it must not be kept across a change of that list, such as
// LoadData replacing it.
RentHouse* PlayerRentHouseLogic::GetRentHouseWhichTenantBrokeLease() {
    for (RentHouse& r : RentHouses)
        if (r.status == RentHouseStatus::TENANT_BREAK_LEASE) return &r;
    return nullptr;
}

int32_t PlayerRentHouseLogic::GetTotalPredictMoneyOnNextMonths(int32_t) {
    int32_t total = 0;
    for (const RentHouse& r : RentHouses) {
        // Money already waiting counts for any status; a negative amount counts as 0.
        total = rent::addTimes32(total, 1, std::max(0, r.collectPayment));
        if (r.status != RentHouseStatus::IS_RENTED || monthInSeconds <= 0) continue;
        // Whole months that accrue before the event that stops the rent.
        const int64_t t = r.rent_pastDueTime >= 1 ? r.rent_pastDueTime : r.rent_nextEventTime;
        // With no event set there is no end to count up to, so the lease adds nothing more.
        if (t < 1) continue;
        // Last collected at 1000, event at 1350 and a month of 100 give k = 3; at 200 a month that
        // adds 600. The half month left over is not counted.
        const int64_t k = (t - r.rent_lastCollected) / monthInSeconds;
        if (k >= 1) total = rent::addTimes32(total, k, r.paymentPerMonth);
    }
    return total;
}

// Adds what earlier portfolios earned to the balance of the houses held now. A house bought for
// 100000 that earned 5000 and took 2000 in repairs counts as -97000.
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
