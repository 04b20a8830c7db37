#pragma once
// The rental portfolio: one rental record per house bought to rent, stored whole under
// "renthouse", with the look-ups the other screens use to tell a rental from a sale.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"
#include "game/rental/rent_house.hpp"

namespace game {

class HouseBaseValueHolder;

class PlayerRentHouseLogic : public eng::Component, public SingleInstance<PlayerRentHouseLogic> {
public:
    static constexpr const char* kDataKey = "renthouse";

    std::vector<RentHouse> RentHouses;  // in the order the houses were bought
    // Former rentals: never filled, but their earnings still count in the total profit.
    std::vector<RentHousePortfolio> RentHousePreviousPortfolios;
    bool isDataLoaded = false;
    int64_t time = 0;             // the rental clock, seconds since 1970 UTC
    float lastTickInterval = 0;   // real time since start at the last clock step
    // Set by the first server time of the run. Until then the clock counts from 0, and a step
    // would measure leases stamped in server time against it: a stored emergency would be
    // rescheduled near 1970 and reported at once, and its tenant would leave at the next step.
    bool clockFromServer = false;
    std::map<int32_t, RentHouseEmergencyEventInfo> emergencyEventDict;  // by eventType
    std::vector<std::string> allHouses;  // scratch list of the ghost clean-up

    // ---- designer settings (values in the scene) ----
    int32_t monthInSeconds = 0;
    int32_t evictTime = 0;
    int32_t fixEmergencyTime = 0;
    int32_t monthToFixEmergency = 0;
    float chanceToPastDue = 0;        // percent
    float timeInterval = 0;           // real seconds between two clock steps
    float chanceToIncreaseValue = 0;  // percent
    int32_t minMonthToProcEmergencyEvent = 0;
    int32_t maxMonthToProcEmergencyEvent = 0;
    int32_t monthToChangePropertyValue = 0;
    std::vector<RentHouseEmergencyEventInfo> emergencyEvents;

    bool IsDataLoaded() const { return isDataLoaded; }
    int32_t MonthInSeconds() const { return monthInSeconds; }

    // ---- storage ----
    void LoadData(std::string savedContent);
    std::string GetSaveData();
    void ForceSaveData();

    // ---- the list ----
    void AddRentHouse(std::string houseID1, int32_t leaseTerm, int32_t price, std::string bedroomCount,
                      std::string bathroomCount, std::string houseSpace, std::string address, bool isOneStory);
    void RemoveHouseFromRent(std::string houseId);
    // Drops the records whose house is not among the houses in progress.
    void ClearGhostHouses();

    // ---- look-ups ----
    RentHouse* GetRentHouse(const std::string& houseId);
    const RentHouse* GetRentHouse(const std::string& houseId) const;
    // A record with this id exists, whatever its status.
    bool IsThisHouseForRent(std::string houseId);
    // The house has had a tenant and is neither waiting for one nor abandoned.
    bool HasAnyOneRentedThisHouse(std::string houseId);
    HouseBaseValueHolder* GetHouseBaseValueHolder(const std::string& id) const;
    // The record of the holder's house must exist.
    RentHouseInfo GetRentHouseInfoFromValue(const HouseBaseValueHolder& holder) const;
    std::optional<RentHouseInfo> GetRentHouseInfo(const std::string& id) const;
    std::vector<RentHouseInfo> GetAllRentHouseInfos() const;
    void FetchRentHousePortfolioList(std::vector<RentHousePortfolio>& fetchList) const;
    void Test();

    // ---- the rental clock ----
    using DateTime = std::chrono::system_clock::time_point;
    // Sets the clock to the backend's server time.
    void UpdateTime(DateTime lastUpdateTime);
    // Whole seconds since 1970-01-01 00:00:00 UTC, the fraction dropped.
    static int64_t DateTimeToSeconds(DateTime dt);
    // One step over every record.
    void UpdateAllCurrentData();

    // ---- lease operations (an unknown id, or a record in the wrong status, changes nothing) ----
    void SetRentInfo(std::string houseId, int32_t offerPrice);
    void ReLease(std::string houseId);
    void ReRentHouse(std::string houseId, int32_t newLeaseTerm);
    void CollectMoney(std::string houseId, bool forceSaveData);
    void EvictHouse(std::string id);
    void SpeedUpEvict(std::string id);
    void BreakLeaseHouse(std::string houseId);
    void FixEmergencyIssue(std::string id);
    void SpeedupFixEmergencyIssue(std::string id);
    void CleanAbbadonedHouse(std::string houseId);

    // ---- read-outs ----
    // Monthly rent for a house value: 0.55 % of it.
    static int32_t GetRentMoneyFromBasedValue(int32_t baseValue);
    RentHouseMoneyCollectInfo GetRentHouseMoneyCollect(std::string id);
    RentHouseContract GetRentHouseCurrentContract(std::string id);
    // The first record waiting for its emergency repair.
    RentHouseEmergencyInfo GetRentHouseEmergencyInfo();
    // Only the emergency's name and picture, for a record with an open emergency.
    RentHouseEmergencyInfo GetRentHouseEmergencyInfo(std::string id);
    RentHouse* GetRentHouseWhichTenantBrokeLease();
    // A fresh random delay before the next emergency, in seconds.
    int32_t GetTimeToProcEmergencyEvent();
    // Rent waiting now plus the whole months that accrue before the next event stops it;
    // the argument does not change it.
    int32_t GetTotalPredictMoneyOnNextMonths(int32_t predictMonth);
    int32_t GetRentHousePortfolioTotalProfit();

    void Awake() override;
    void Update() override;
    static void describe(eng::Describe<PlayerRentHouseLogic>& d);

private:
    // Every flip-house record in the scene, shown or not.
    std::vector<HouseBaseValueHolder*> liveHouses() const;
    // A new lease from now: times, the first two months' rent, and past due or emergencies.
    void setUpLease(RentHouse& r);
    // Reports the next emergency still possible in this lease, if any.
    void procEmergency(RentHouse& r, const HouseBaseValueHolder* house);
    void changeValue(RentHouse& r, HouseBaseValueHolder* house);
};

}  // namespace game
