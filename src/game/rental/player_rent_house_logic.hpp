#pragma once
// The rental portfolio: one rental record per house bought to rent, stored whole under
// "renthouse", with the look-ups the other screens use to tell a rental from a sale.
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

    // ---- read-outs ----
    // Monthly rent for a house value: 0.55 % of it.
    static int32_t GetRentMoneyFromBasedValue(int32_t baseValue);
    int32_t GetRentHousePortfolioTotalProfit();

    void Awake() override;
    static void describe(eng::Describe<PlayerRentHouseLogic>& d);

private:
    // Every flip-house record in the scene, shown or not.
    std::vector<HouseBaseValueHolder*> liveHouses() const;
};

}  // namespace game
