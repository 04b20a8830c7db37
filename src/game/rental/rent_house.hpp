#pragma once
// The rental records: one lease per house bought to rent, the envelope they are stored in,
// and the value records the rental screens read.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/describe.hpp"
#include "engine/picture.hpp"
#include "game/common/enums.hpp"

namespace game {

// Stored as numbers: the values are part of the saved data.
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

enum class RentHouseEvent : int32_t {
    NONE = 0,
    E_BROKEN_WATER_PIPE = 1,
    E_BROKEN_WATER_HEATER = 2,
    E_WATER_LEAK = 3,
    E_APPLICANTS_NOT_WORKING = 4,
    E_WATER_LEAK_UNDER_SINK = 5,
    E_WATER_DRIP = 6,
    E_BROKEN_GARBAGE_DISPOSAL = 7,
    E_CLOGGED_TOILET = 8,
};

enum class RentHouseValueChange : int32_t { EQUAL = 0, UP = 1, DOWN = 2 };

// Times are whole seconds on the rental clock, 0 when not set; money is whole dollars.
struct RentHouse {
    std::string houseId;
    int32_t housePrice = 0;
    HouseStyleEnum houseStyle = HouseStyleEnum::OneStory;
    std::string bedroomCount;
    std::string bathRoomCount;
    std::string houseSpace;
    std::string houseAddress;
    int32_t houseLevel = 0;  // never set; kept in the stored form
    int32_t houseColor = 0;  // never set; kept in the stored form
    int32_t paymentPerMonth = 0;
    int32_t leaseTerm = 0;  // years
    RentHouseStatus status = RentHouseStatus::IS_RENTED;
    int32_t collectPayment = 0;
    RentHouseEvent emergencyEvt = RentHouseEvent::NONE;
    int32_t emergencyCost = 0;
    RentHouseValueChange valueChange = RentHouseValueChange::EQUAL;
    int64_t rent_startTime = 0;
    int64_t rent_endTime = 0;
    int64_t rent_pastDueTime = 0;
    int64_t rent_nextEventTime = 0;
    int64_t rent_nextValueChangeTime = 0;
    int64_t rent_lastCollected = 0;
    int64_t rent_nextCollected = 0;
    int64_t rent_startEvictTime = 0;
    int64_t rent_endEvictTime = 0;
    int64_t rent_emergencyEndContractTime = 0;
    int64_t rent_startFixEmergencyTime = 0;
    int64_t rent_endFixEmergencyTime = 0;
    int32_t buyPrice = 0;
    int32_t repairCost = 0;  // never set; kept in the stored form
    int32_t totalEarn = 0;
    std::vector<int32_t> emergencyEvents;  // RentHouseEvent values still possible in this lease

    static void describe(eng::Describe<RentHouse>& d) {
        using R = RentHouse;
        d.field("houseId", &R::houseId);
        d.field("housePrice", &R::housePrice);
        d.field("houseStyle", &R::houseStyle);
        d.field("bedroomCount", &R::bedroomCount);
        d.field("bathRoomCount", &R::bathRoomCount);
        d.field("houseSpace", &R::houseSpace);
        d.field("houseAddress", &R::houseAddress);
        d.field("houseLevel", &R::houseLevel);
        d.field("houseColor", &R::houseColor);
        d.field("paymentPerMonth", &R::paymentPerMonth);
        d.field("leaseTerm", &R::leaseTerm);
        d.field("status", &R::status);
        d.field("collectPayment", &R::collectPayment);
        d.field("emergencyEvt", &R::emergencyEvt);
        d.field("emergencyCost", &R::emergencyCost);
        d.field("valueChange", &R::valueChange);
        d.field("rent_startTime", &R::rent_startTime);
        d.field("rent_endTime", &R::rent_endTime);
        d.field("rent_pastDueTime", &R::rent_pastDueTime);
        d.field("rent_nextEventTime", &R::rent_nextEventTime);
        d.field("rent_nextValueChangeTime", &R::rent_nextValueChangeTime);
        d.field("rent_lastCollected", &R::rent_lastCollected);
        d.field("rent_nextCollected", &R::rent_nextCollected);
        d.field("rent_startEvictTime", &R::rent_startEvictTime);
        d.field("rent_endEvictTime", &R::rent_endEvictTime);
        d.field("rent_emergencyEndContractTime", &R::rent_emergencyEndContractTime);
        d.field("rent_startFixEmergencyTime", &R::rent_startFixEmergencyTime);
        d.field("rent_endFixEmergencyTime", &R::rent_endFixEmergencyTime);
        d.field("buyPrice", &R::buyPrice);
        d.field("repairCost", &R::repairCost);
        d.field("totalEarn", &R::totalEarn);
        d.field("emergencyEvents", &R::emergencyEvents);
    }
};

// The stored envelope of the whole list.
struct RentHouseWrapper {
    std::vector<RentHouse> rentHouses;
    static void describe(eng::Describe<RentHouseWrapper>& d) { d.field("rentHouses", &RentHouseWrapper::rentHouses); }
};

// One row of the rental portfolio view.
struct RentHousePortfolio {
    std::string houseId;
    std::string houseAddress;
    int32_t buyPrice = 0;
    int32_t repairCost = 0;  // money spent on repairs
    int32_t monthlyIncome = 0;
    int32_t totalEarn = 0;

    static void describe(eng::Describe<RentHousePortfolio>& d) {
        using R = RentHousePortfolio;
        d.field("houseId", &R::houseId);
        d.field("houseAddress", &R::houseAddress);
        d.field("buyPrice", &R::buyPrice);
        d.field("repairCost", &R::repairCost);
        d.field("monthlyIncome", &R::monthlyIncome);
        d.field("totalEarn", &R::totalEarn);
    }
};

// A rental record seen together with its house.
struct RentHouseInfo {
    std::string id;
    RentHouseStatus status = RentHouseStatus::IS_RENTED;
    std::string bedroomCount, bathroomCount, houseSpace, address;
    int32_t spendValue = 0;   // everything spent on the house, its price included
    int32_t totalValue = 0;   // what the house is worth now
    int32_t repairValue = 0;  // spent beyond the price
    int32_t earnValue = 0;

    static void describe(eng::Describe<RentHouseInfo>& d) {
        using R = RentHouseInfo;
        d.field("id", &R::id);
        d.field("status", &R::status);
        d.field("bedroomCount", &R::bedroomCount);
        d.field("bathroomCount", &R::bathroomCount);
        d.field("houseSpace", &R::houseSpace);
        d.field("address", &R::address);
        d.field("spendValue", &R::spendValue);
        d.field("totalValue", &R::totalValue);
        d.field("repairValue", &R::repairValue);
        d.field("earnValue", &R::earnValue);
    }
};

// One kind of emergency, as the designers set it.
struct RentHouseEmergencyEventInfo {
    RentHouseEvent eventType = RentHouseEvent::NONE;
    std::string content;  // the name the player sees
    float minPercentageLoss = 0;
    float maxPercentageLoss = 0;
    eng::Picture image;

    static void describe(eng::Describe<RentHouseEmergencyEventInfo>& d) {
        using R = RentHouseEmergencyEventInfo;
        d.field("eventType", &R::eventType);
        d.field("content", &R::content);
        d.field("minPercentageLoss", &R::minPercentageLoss);
        d.field("maxPercentageLoss", &R::maxPercentageLoss);
        d.field("image", &R::image);
    }
};

// Rent waiting and how far the current month has run.
struct RentHouseMoneyCollectInfo {
    RentHouseStatus status = RentHouseStatus::IS_RENTED;
    float timeProgress = 0;
    int32_t moneyCollect = 0;

    static void describe(eng::Describe<RentHouseMoneyCollectInfo>& d) {
        using R = RentHouseMoneyCollectInfo;
        d.field("status", &R::status);
        d.field("timeProgress", &R::timeProgress);
        d.field("moneyCollect", &R::moneyCollect);
    }
};

// The lease as the screens show it, with the gem price of what its status offers.
struct RentHouseContract {
    bool IsEnded = false;
    float contractProgress = 0;
    float customProgress = 0;
    RentHouseStatus status = RentHouseStatus::IS_RENTED;
    int32_t gemCost = 0;
    int64_t timeCost = 0;

    static void describe(eng::Describe<RentHouseContract>& d) {
        using R = RentHouseContract;
        d.field("IsEnded", &R::IsEnded);
        d.field("contractProgress", &R::contractProgress);
        d.field("customProgress", &R::customProgress);
        d.field("status", &R::status);
        d.field("gemCost", &R::gemCost);
        d.field("timeCost", &R::timeCost);
    }
};

// The open emergency of a house, for the emergency report.
struct RentHouseEmergencyInfo {
    std::string id;
    std::string content;
    int32_t moneyCost = 0;
    int32_t timeOut = 0;  // seconds left to start the repair
    eng::Picture image;

    static void describe(eng::Describe<RentHouseEmergencyInfo>& d) {
        using R = RentHouseEmergencyInfo;
        d.field("id", &R::id);
        d.field("content", &R::content);
        d.field("moneyCost", &R::moneyCost);
        d.field("timeOut", &R::timeOut);
        d.field("image", &R::image);
    }
};

}  // namespace game
