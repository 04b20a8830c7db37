#pragma once
// The enumerations several subsystems share. Each lives on its owning component under the
// same name (`using SpecsTimerType = game::SpecsTimerType;`); values are stored as numbers,
// so the order of every list is part of the saved data.
#include <cstdint>

namespace game {

// The six specs of a house, in the order every set of six uses.
enum class SpecsTimerType : int32_t { paint = 0, flooring = 1, bathroom = 2, kitchen = 3, roof = 4, curb = 5 };

// Crews and managers a house can have hired.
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

// What a buyer asks to be fixed before the sale.
enum class BuyerRequest : int32_t { fixPaint = 0, fixFlooring = 1, fixBathroom = 2, fixKitchen = 3, fixRoof = 4, fixCurb = 5 };

// How a listing entry is priced.
enum class houseValueStatus : int32_t { foreClosure = 0, shortSale = 1, normal = 2 };

// What a bought house is for.
enum class HouseObjectiveEnum : int32_t { Sale = 0, Rent = 1 };

// The workshop's specs: the six, plus none selected.
enum class WorkshopSpecsType : int32_t { paint = 0, flooring = 1, bathroom = 2, kitchen = 3, roof = 4, curb = 5, none = 6 };

// Renovation tiers.
enum class PurchaseType : int32_t { standard = 0, improved = 1, highend = 2, none = 3 };

// Crews the crew suggestion can point at.
enum class Workers : int32_t {
    paintingCrew = 0,
    floorLayers = 1,
    bathroomSpecialist = 2,
    kitchenSpecialist = 3,
    roofers = 4,
    landscaraper = 5,
    handyman = 6,
    none = 7,
};

// Which indoor job a handyman icon stands for.
enum class HandyManType : int32_t { handymanFlooring = 0, handymanBathroom = 1, handymanKitchen = 2, none = 3 };

// Look of a house picture.
enum class HouseCondition : int32_t { Ruined = 0, Good = 1 };

enum class HouseStyleEnum : int32_t { OneStory = 0, TwoStory = 1 };

// Renovation delays; none when nothing holds the work.
enum class Delaytype : int32_t { electric = 0, waterDamage = 1, material = 2, rain = 3, none = 4 };

// The two balances of the wallet.
enum class CurrencyType : int32_t { cash = 0, gems = 1 };

}  // namespace game
