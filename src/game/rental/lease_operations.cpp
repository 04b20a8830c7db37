// What the player does with a lease. The screens charge gems or cash first; these only move
// the record and the rent.
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "game/common/currency.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/rent_math.hpp"

namespace game {
namespace {

// Each can happen once per lease.
const std::vector<int32_t>& everyEmergency() {
    // Built on the first call and then shared. setUpLease assigns it to a record, which makes a
    // copy, so taking an event out of one lease leaves this list whole for the next.
    static const std::vector<int32_t> all{
        static_cast<int32_t>(RentHouseEvent::E_APPLICANTS_NOT_WORKING),
        static_cast<int32_t>(RentHouseEvent::E_BROKEN_GARBAGE_DISPOSAL),
        static_cast<int32_t>(RentHouseEvent::E_BROKEN_WATER_HEATER),
        static_cast<int32_t>(RentHouseEvent::E_BROKEN_WATER_PIPE),
        static_cast<int32_t>(RentHouseEvent::E_CLOGGED_TOILET),
        static_cast<int32_t>(RentHouseEvent::E_WATER_DRIP),
        static_cast<int32_t>(RentHouseEvent::E_WATER_LEAK),
        static_cast<int32_t>(RentHouseEvent::E_WATER_LEAK_UNDER_SINK),
    };
    return all;
}

// The backend hears of it without an answer; the wallet shows the expected balance at once.
void changeCash(int32_t amount) {
    // The sign picks the call, and the amount sent is positive either way: -1200 goes out as a
    // subtraction of 1200. Zero takes the adding branch.
    if (PlayfabManager* gateway = PlayfabManager::Instance()) {
        if (amount >= 0) gateway->AddUserCurrency(amount, kCashCode, nullptr, nullptr);
        else gateway->SubtractUserCurrency(-amount, kCashCode, nullptr, nullptr);
    }
    if (PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance())
        wallet->ChangeVirtualCurrency(CurrencyType::cash, rent::addTimes32(wallet->cash, 1, amount));
}

}  // namespace

// Restarts the clocks of a lease from the current time. The caller must have set paymentPerMonth
// and leaseTerm already, because the opening rent and the end date come from them, and it must
// save afterwards, since nothing is saved here.
void PlayerRentHouseLogic::setUpLease(RentHouse& r) {
    const int64_t now = time;
    r.rent_startTime = now;
    // leaseTerm counts years: with a term of 1 and monthInSeconds of 100, the lease ends 1200
    // seconds from now.
    r.rent_endTime = now + rent::mul32(rent::mul32(r.leaseTerm, monthInSeconds), 12);
    r.rent_lastCollected = now;
    r.rent_nextCollected = now + monthInSeconds;
    // Two months' rent can be collected as the lease starts.
    r.collectPayment = rent::mul32(2, r.paymentPerMonth);
    // The upper bound is left out, so the change comes 1 to 10 whole months from now. The cast
    // comes before the product so that it is computed in 64 bits.
    r.rent_nextValueChangeTime = now + static_cast<int64_t>(eng::Random::Range(1, 11)) * monthInSeconds;
    const float chance = eng::Random::Range(0.0f, 100.0f);
    // chanceToPastDue is a percentage: at 5, about one lease in twenty goes past due, and at 0 the
    // test cannot succeed.
    if (chance < chanceToPastDue) {
        // The tenant stops paying after the first month and before the last one begins.
        const int32_t c = eng::Random::Range(0, rent::mul32(rent::mul32(r.leaseTerm, 12) - 2, monthInSeconds));
        const int64_t after = static_cast<int64_t>(monthInSeconds) + c;
        eng::Log::debug("Past-due event will proc after " + std::to_string(after) + " seconds : ");
        r.rent_pastDueTime = now + after;
        r.rent_nextEventTime = 0;
        r.emergencyEvents.clear();
    } else {
        // The two branches exclude each other: a lease set up here has either a past-due time or a
        // list of emergencies, and the other side is reset so that nothing remains from the lease
        // before.
        r.rent_pastDueTime = 0;
        r.rent_nextEventTime = now + GetTimeToProcEmergencyEvent();
        r.emergencyEvents = everyEmergency();
    }
}

// The price goes into the record before setUpLease runs, since the first collectable sum is worked
// out from it: an offer of 1500 makes 3000 ready to collect. The term is the one already in the
// record.
void PlayerRentHouseLogic::SetRentInfo(std::string houseId, int32_t offerPrice) {
    eng::Log::debug("Set rent info for " + houseId + " price " + std::to_string(offerPrice));
    RentHouse* r = GetRentHouse(houseId);
    if (!r) return;
    r->status = RentHouseStatus::IS_RENTED;
    r->paymentPerMonth = offerPrice;
    setUpLease(*r);
    ForceSaveData();
}

void PlayerRentHouseLogic::ReLease(std::string houseId) {
    RentHouse* r = GetRentHouse(houseId);
    if (!r) return;
    // Waiting rent must be paid out first, because setUpLease overwrites collectPayment. The false
    // holds back the save, so the one at the end covers both steps.
    CollectMoney(houseId, false);
    r->status = RentHouseStatus::IS_RENTED;
    setUpLease(*r);
    ForceSaveData();
}

void PlayerRentHouseLogic::ReRentHouse(std::string houseId, int32_t newLeaseTerm) {
    RentHouse* r = GetRentHouse(houseId);
    if (!r) return;
    // Rent not collected is dropped; the next save takes the change to the backend.
    r->paymentPerMonth = 0;
    // The new term has no effect on the old clocks, which are left as they are here; SetRentInfo
    // sets them again when a new tenant is accepted.
    r->leaseTerm = newLeaseTerm;
    r->status = RentHouseStatus::FREE;
    r->collectPayment = 0;
}

void PlayerRentHouseLogic::CollectMoney(std::string houseId, bool forceSaveData) {
    RentHouse* r = GetRentHouse(houseId);
    if (!r || r->collectPayment == 0) return;
    const int32_t p = r->collectPayment;
    // Zeroed before the cash moves, so a repeated call finds nothing waiting and pays nothing.
    r->collectPayment = 0;
    r->totalEarn = rent::addTimes32(r->totalEarn, 1, p);
    changeCash(p);
    if (forceSaveData) ForceSaveData();
}

// Pays out the waiting rent, then starts the eviction clock, which runs for evictTime seconds.
void PlayerRentHouseLogic::EvictHouse(std::string id) {
    RentHouse* r = GetRentHouse(id);
    if (!r) return;
    CollectMoney(id, false);
    r->status = RentHouseStatus::IS_EVICT;
    r->rent_startEvictTime = time;
    r->rent_endEvictTime = time + evictTime;
    ForceSaveData();
}

void PlayerRentHouseLogic::SpeedUpEvict(std::string id) {
    RentHouse* r = GetRentHouse(id);
    // Only a running eviction can be cut short; in other states the call changes nothing and does
    // not save.
    if (!r || r->status != RentHouseStatus::IS_EVICT) return;
    r->status = RentHouseStatus::IS_ENDED;
    ForceSaveData();
}

void PlayerRentHouseLogic::BreakLeaseHouse(std::string houseId) {
    RentHouse* r = GetRentHouse(houseId);
    if (!r) return;
    // Waiting rent stays collectable.
    r->status = RentHouseStatus::IS_ENDED;
    ForceSaveData();
}

void PlayerRentHouseLogic::FixEmergencyIssue(std::string id) {
    RentHouse* r = GetRentHouse(id);
    // Starting the repair changes the status, so a second call stops here and the cost is not
    // added to the house twice.
    if (!r || r->status != RentHouseStatus::NEED_EMERGENCY_REPAIR) return;
    r->status = RentHouseStatus::IS_EMERGENCY_REPAIR;
    r->rent_startFixEmergencyTime = time;
    r->rent_endFixEmergencyTime = time + fixEmergencyTime;
    // The repair counts as money spent on the house.
    if (HouseBaseValueHolder* house = GetHouseBaseValueHolder(id)) {
        house->spentNumber = rent::addTimes32(house->spentNumber, 1, r->emergencyCost);
        house->UploadToPlayfab(false);
    }
    ForceSaveData();
}

void PlayerRentHouseLogic::SpeedupFixEmergencyIssue(std::string id) {
    RentHouse* r = GetRentHouse(id);
    if (!r || r->status != RentHouseStatus::IS_EMERGENCY_REPAIR) return;
    r->status = RentHouseStatus::IS_RENTED;
    r->emergencyEvt = RentHouseEvent::NONE;
    r->rent_startFixEmergencyTime = r->rent_endFixEmergencyTime = 0;
    // The wait for the next emergency is drawn anew from the moment the repair is finished, not
    // from when the last one struck.
    r->rent_nextEventTime = time + GetTimeToProcEmergencyEvent();
    ForceSaveData();
}

void PlayerRentHouseLogic::CleanAbbadonedHouse(std::string houseId) {
    RentHouse* r = GetRentHouse(houseId);
    if (!r || r->status != RentHouseStatus::TENANT_BREAK_LEASE) return;
    // Runs before the penalty, so both end up in the total: with 500 waiting and a monthly rent of
    // 1000, totalEarn changes by +500 and then -1000, which is -500 overall.
    if (r->collectPayment > 0) CollectMoney(houseId, false);
    // The player loses a month's rent, even below a zero balance.
    r->status = RentHouseStatus::IS_ENDED;
    r->totalEarn = rent::addTimes32(r->totalEarn, -1, r->paymentPerMonth);
    // The negative amount sends changeCash down its subtracting branch. The status set above keeps
    // a second call from charging again.
    changeCash(rent::mul32(-1, r->paymentPerMonth));
    ForceSaveData();
}

}  // namespace game
