/*
 * Keeps the list of the player's rentals and answers questions about it. A rental is split in two:
 * the lease record in RentHouses, and the house in the scene with its spending and value, joined
 * by the house id. Look-ups that need both search the world for the house at the time of the call,
 * so either half may be absent. Changes to the list save at once, and the lease operations find
 * their record through GetRentHouse and edit it in place.
 */
#include "game/rental/player_rent_house_logic.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/renovation/current_active_houses.hpp"

namespace game {

void PlayerRentHouseLogic::Awake() {
    // A component that does not become the instance leaves its look-up table unbuilt.
    if (!ClaimInstance(this)) return;
    emergencyEventDict.clear();
    // Indexes the configured events by type. When two entries share a type, the later one wins.
    for (const auto& e : emergencyEvents) emergencyEventDict[static_cast<int32_t>(e.eventType)] = e;
}

// ---------------------------------------------------------------- the list

void PlayerRentHouseLogic::AddRentHouse(std::string houseID1, int32_t leaseTerm, int32_t price, std::string bedroomCount,
                                        std::string bathroomCount, std::string houseSpace, std::string address,
                                        bool isOneStory) {
    RentHouse r;
    r.houseId = std::move(houseID1);
    // Both prices start out the same. housePrice is later taken off the house's spending to get
    // the repair cost, while buyPrice is what the portfolio shows.
    r.housePrice = r.buyPrice = price;
    r.houseSpace = std::move(houseSpace);
    r.houseAddress = std::move(address);
    r.bedroomCount = std::move(bedroomCount);
    r.bathRoomCount = std::move(bathroomCount);
    r.leaseTerm = leaseTerm;
    // The record starts without a tenant or running clocks; SetRentInfo brings in both.
    r.status = RentHouseStatus::FREE;
    r.houseStyle = isOneStory ? HouseStyleEnum::OneStory : HouseStyleEnum::TwoStory;
    RentHouses.push_back(std::move(r));
    ForceSaveData();
}

void PlayerRentHouseLogic::RemoveHouseFromRent(std::string houseId) {
    auto it = std::find_if(RentHouses.begin(), RentHouses.end(), [&](const RentHouse& r) { return r.houseId == houseId; });
    // An unknown id changes nothing and causes no save.
    if (it == RentHouses.end()) return;
    RentHouses.erase(it);
    ForceSaveData();
}

// Drops the records whose house is not among the active houses. Call it only once that panel holds
// its houses, because the list gathered from it decides which records stay.
void PlayerRentHouseLogic::ClearGhostHouses() {
    allHouses.clear();
    if (const CurrentActiveHouses* panel = CurrentActiveHouses::Instance())
        for (const auto& h : panel->activeHouses)
            if (const auto* record = h ? h->GetComponent<HouseBaseValueHolder>() : nullptr)
                allHouses.push_back(record->houseID);
    const auto before = RentHouses.size();
    std::erase_if(RentHouses, [&](const RentHouse& r) {
        return std::find(allHouses.begin(), allHouses.end(), r.houseId) == allHouses.end();
    });
    // The size tells whether anything was erased, so a call that finds no ghosts does not save.
    if (RentHouses.size() != before) ForceSaveData();
}

// ---------------------------------------------------------------- look-ups

RentHouse* PlayerRentHouseLogic::GetRentHouse(const std::string& houseId) {
    // Returns a pointer into the list itself, so callers change the stored record and not a copy.
    // Don't keep it across adding or removing a rental, which can leave it dangling.
    for (auto& r : RentHouses)
        if (r.houseId == houseId) return &r;
    return nullptr;
}

const RentHouse* PlayerRentHouseLogic::GetRentHouse(const std::string& houseId) const {
    // The other overload only reads, so casting const away changes nothing and one search serves
    // both.
    return const_cast<PlayerRentHouseLogic*>(this)->GetRentHouse(houseId);
}

bool PlayerRentHouseLogic::IsThisHouseForRent(std::string houseId) { return GetRentHouse(houseId) != nullptr; }

bool PlayerRentHouseLogic::HasAnyOneRentedThisHouse(std::string houseId) {
    const RentHouse* r = GetRentHouse(houseId);
    if (!r) return false;
    // An ended lease still counts as rented until the house is put back on the market. FREE and
    // TENANT_BREAK_LEASE fall to the default, as would a new status until it is listed here.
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

std::vector<HouseBaseValueHolder*> PlayerRentHouseLogic::liveHouses() const {
    // Searches the world on each call and keeps nothing, so the pointers should be used right away
    // and not stored.
    return world().FindObjectsOfType<HouseBaseValueHolder>(true);
}

HouseBaseValueHolder* PlayerRentHouseLogic::GetHouseBaseValueHolder(const std::string& id) const {
    for (HouseBaseValueHolder* h : liveHouses())
        if (h->houseID == id) return h;
    return nullptr;
}

RentHouseInfo PlayerRentHouseLogic::GetRentHouseInfoFromValue(const HouseBaseValueHolder& holder) const {
    RentHouseInfo info;
    const RentHouse* r = GetRentHouse(holder.houseID);
    // Without a record the info goes back with its default values; callers that must tell the
    // difference check GetRentHouse first, as the two methods below do.
    if (!r) return info;
    info.id = r->houseId;
    info.status = r->status;
    info.bedroomCount = r->bedroomCount;
    info.bathroomCount = r->bathRoomCount;
    info.houseSpace = r->houseSpace;
    info.address = r->houseAddress;
    info.spendValue = holder.spentNumber;
    info.totalValue = holder.valueNumber;
    // The house's spending includes its purchase: 130000 spent on a house bought for 100000 shows
    // 30000 in repairs. Emergency repairs show up here too, since FixEmergencyIssue adds their
    // cost to the spending.
    info.repairValue = holder.spentNumber - r->housePrice;
    info.earnValue = r->totalEarn;
    return info;
}

// Needs both halves, the house in the scene and its record; if either is absent the result is
// empty.
std::optional<RentHouseInfo> PlayerRentHouseLogic::GetRentHouseInfo(const std::string& id) const {
    for (const HouseBaseValueHolder* h : liveHouses())
        if (h->houseID == id && GetRentHouse(h->houseID)) return GetRentHouseInfoFromValue(*h);
    return std::nullopt;
}

std::vector<RentHouseInfo> PlayerRentHouseLogic::GetAllRentHouseInfos() const {
    std::vector<RentHouseInfo> out;
    // Walks the houses and not the records, so the result follows the world's order and a record
    // without a house is left out.
    for (const HouseBaseValueHolder* h : liveHouses())
        if (GetRentHouse(h->houseID)) out.push_back(GetRentHouseInfoFromValue(*h));
    return out;
}

void PlayerRentHouseLogic::FetchRentHousePortfolioList(std::vector<RentHousePortfolio>& fetchList) const {
    fetchList.clear();
    // Walks the records, so a rental whose house is not in the scene still gets a row, with
    // repairCost left at its default. Each row searches the world again.
    for (const RentHouse& r : RentHouses) {
        RentHousePortfolio row;
        row.houseId = r.houseId;
        row.houseAddress = r.houseAddress;
        row.buyPrice = r.buyPrice;
        if (auto info = GetRentHouseInfo(r.houseId)) row.repairCost = info->repairValue;
        row.monthlyIncome = r.paymentPerMonth;
        row.totalEarn = r.totalEarn;
        fetchList.push_back(std::move(row));
    }
}

void PlayerRentHouseLogic::Test() { eng::Log::debug("Test"); }

// ---------------------------------------------------------------- description

void PlayerRentHouseLogic::describe(eng::Describe<PlayerRentHouseLogic>& d) {
    using P = PlayerRentHouseLogic;
    d.field("RentHouses", &P::RentHouses);
    d.field("RentHousePreviousPortfolios", &P::RentHousePreviousPortfolios);
    d.field("isDataLoaded", &P::isDataLoaded);
    d.field("time", &P::time);
    d.field("lastTickInterval", &P::lastTickInterval);
    d.field("allHouses", &P::allHouses);
    d.field("monthInSeconds", &P::monthInSeconds);
    d.field("evictTime", &P::evictTime);
    d.field("fixEmergencyTime", &P::fixEmergencyTime);
    d.field("monthToFixEmergency", &P::monthToFixEmergency);
    d.field("chanceToPastDue", &P::chanceToPastDue);
    d.field("timeInterval", &P::timeInterval);
    d.field("chanceToIncreaseValue", &P::chanceToIncreaseValue);
    d.field("minMonthToProcEmergencyEvent", &P::minMonthToProcEmergencyEvent);
    d.field("maxMonthToProcEmergencyEvent", &P::maxMonthToProcEmergencyEvent);
    d.field("monthToChangePropertyValue", &P::monthToChangePropertyValue);
    // emergencyEventDict is not described, because Awake rebuilds it from this list.
    d.field("emergencyEvents", &P::emergencyEvents);
    d.method("LoadData", &P::LoadData);
    d.method("GetSaveData", &P::GetSaveData);
    d.method("ForceSaveData", &P::ForceSaveData);
    d.method("AddRentHouse", &P::AddRentHouse);
    d.method("RemoveHouseFromRent", &P::RemoveHouseFromRent);
    d.method("ClearGhostHouses", &P::ClearGhostHouses);
    d.method("IsThisHouseForRent", &P::IsThisHouseForRent);
    d.method("HasAnyOneRentedThisHouse", &P::HasAnyOneRentedThisHouse);
    d.method("UpdateAllCurrentData", &P::UpdateAllCurrentData);
    d.method("SetRentInfo", &P::SetRentInfo);
    d.method("ReLease", &P::ReLease);
    d.method("ReRentHouse", &P::ReRentHouse);
    d.method("CollectMoney", &P::CollectMoney);
    d.method("EvictHouse", &P::EvictHouse);
    d.method("SpeedUpEvict", &P::SpeedUpEvict);
    d.method("BreakLeaseHouse", &P::BreakLeaseHouse);
    d.method("FixEmergencyIssue", &P::FixEmergencyIssue);
    d.method("SpeedupFixEmergencyIssue", &P::SpeedupFixEmergencyIssue);
    d.method("CleanAbbadonedHouse", &P::CleanAbbadonedHouse);
    d.method("GetRentHouseMoneyCollect", &P::GetRentHouseMoneyCollect);
    d.method("GetRentHouseCurrentContract", &P::GetRentHouseCurrentContract);
    // The name has two overloads, so a cast has to pick the one each registration means; a plain
    // member pointer would be ambiguous.
    d.method("GetRentHouseEmergencyInfo", static_cast<RentHouseEmergencyInfo (P::*)()>(&P::GetRentHouseEmergencyInfo));
    d.method("GetRentHouseEmergencyInfo",
             static_cast<RentHouseEmergencyInfo (P::*)(std::string)>(&P::GetRentHouseEmergencyInfo));
    d.method("GetTimeToProcEmergencyEvent", &P::GetTimeToProcEmergencyEvent);
    d.method("GetTotalPredictMoneyOnNextMonths", &P::GetTotalPredictMoneyOnNextMonths);
    d.method("GetRentHousePortfolioTotalProfit", &P::GetRentHousePortfolioTotalProfit);
    d.method("Test", &P::Test);
}

ENG_COMPONENT(PlayerRentHouseLogic);

}  // namespace game
