// The rental clock: whole seconds since 1970 set from the server's time, stepped on real time,
// moving every lease through its months, emergencies, past due, end and value changes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/rent_math.hpp"

namespace game {

// Adds only whole seconds to the clock. With an interval of 1 and 1.25 seconds gone, time grows by
// 1 and lastTickInterval is set 0.25 back, so no real time is lost between steps.
void PlayerRentHouseLogic::Update() {
    const float r = static_cast<float>(eng::Time::realtimeSinceStartup());
    const float d = r - lastTickInterval;
    if (!(d > timeInterval)) return;
    const float whole = std::trunc(d);
    time += static_cast<int64_t>(whole);
    // The fraction carries over to the next step.
    lastTickInterval = r - (d - whole);
    if (clockFromServer) UpdateAllCurrentData();
}

int64_t PlayerRentHouseLogic::DateTimeToSeconds(DateTime dt) {
    return std::chrono::duration_cast<std::chrono::seconds>(dt.time_since_epoch()).count();
}

void PlayerRentHouseLogic::UpdateTime(DateTime lastUpdateTime) {
    // Real time up to this moment is already part of the server's time; without this restart the
    // next step would add it a second time.
    lastTickInterval = static_cast<float>(eng::Time::realtimeSinceStartup());
    time = DateTimeToSeconds(lastUpdateTime);
    clockFromServer = true;
}

int32_t PlayerRentHouseLogic::GetTimeToProcEmergencyEvent() {
    const int32_t t = eng::Random::Range(rent::mul32(monthInSeconds, minMonthToProcEmergencyEvent),
                                         rent::mul32(maxMonthToProcEmergencyEvent, monthInSeconds));
    eng::Log::debug("Time to proc emergency event " + std::to_string(t));
    return t;
}

// Draws one of the kinds left in this lease and removes it, so an entry can strike only once. The
// cost is space * 0.2 * a random factor from the kind's range: 1500 with factor 10 gives 3000. A
// missing house or a kind without settings makes the cost 0.
void PlayerRentHouseLogic::procEmergency(RentHouse& r, const HouseBaseValueHolder* house) {
    if (r.emergencyEvents.empty()) {
        r.emergencyEvt = RentHouseEvent::NONE;
        return;
    }
    const int32_t pick = eng::Random::Range(0, static_cast<int32_t>(r.emergencyEvents.size()));
    const int32_t event = r.emergencyEvents[static_cast<size_t>(pick)];
    r.emergencyEvents.erase(r.emergencyEvents.begin() + pick);
    r.emergencyEvt = static_cast<RentHouseEvent>(event);
    r.status = RentHouseStatus::NEED_EMERGENCY_REPAIR;
    // The deadline counts from the planned event time, not from now: event at 1000, 2 months of
    // 100 seconds, deadline 1200. The caller must therefore clear rent_nextEventTime only after
    // this call.
    r.rent_emergencyEndContractTime = r.rent_nextEventTime + rent::mul32(monthToFixEmergency, monthInSeconds);
    float f = 0;
    if (auto it = emergencyEventDict.find(event); it != emergencyEventDict.end())
        f = eng::Random::Range(it->second.minPercentageLoss, it->second.maxPercentageLoss);
    const float space = static_cast<float>(house ? house->space : 0);
    r.emergencyCost = static_cast<int32_t>(std::trunc(space * 0.2f * f));
}

void PlayerRentHouseLogic::changeValue(RentHouse& r, HouseBaseValueHolder* house) {
    r.valueChange = RentHouseValueChange::EQUAL;
    if (house) {
        const int32_t c = eng::Random::Range(0, 100);
        int32_t delta = 0;
        // The draw is a whole number from 0 to 99, so a chance of 60 wins on 0 to 59; 0 never
        // raises the value and 100 always does.
        if (chanceToIncreaseValue > static_cast<float>(c)) {
            r.valueChange = RentHouseValueChange::UP;
            const float u = eng::Random::Range(5.0f, 11.0f);
            // The factor is a percentage: 6 on a value of 200000 adds 12000.
            delta = static_cast<int32_t>(std::trunc(u * static_cast<float>(house->valueNumber) * 0.01f));
        } else {
            r.valueChange = RentHouseValueChange::DOWN;
            const float u = eng::Random::Range(3.5f, 5.0f);
            delta = -static_cast<int32_t>(std::trunc(u * static_cast<float>(house->valueNumber) * 0.01f));
        }
        eng::Log::debug("Value added : " + std::to_string(delta));
        house->valueNumber = rent::addTimes32(house->valueNumber, 1, delta);
        // The new value is the house's own: it has to survive a restart too.
        house->UploadToPlayfab(false);
    }
    // The next change is the first point after now of the grid of step P through the old time.
    const int32_t P = rent::mul32(monthToChangePropertyValue, monthInSeconds);
    // A step of zero would divide by zero below.
    if (P <= 0) return;
    // Old time 1000, P 300 and now 1700 give k = 2 and a next time of 1900. However many points
    // were passed, the value changes once per call.
    const int64_t k = std::max<int64_t>(0, (time - r.rent_nextValueChangeTime) / P);
    r.rent_nextValueChangeTime += rent::mul32(P, k + 1);
}

// Moves each record on by comparing its stored times with one fixed now, so a long absence is
// caught up from the times themselves. A record makes at most one pass through the switch per
// step; a status set here is acted on in a later step.
void PlayerRentHouseLogic::UpdateAllCurrentData() {
    // The month length is the divisor in the rent count below, so zero must not get through.
    if (monthInSeconds <= 0) {
        eng::Log::error("The rental clock needs monthInSeconds above 0");
        return;
    }
    const int64_t now = time;
    const int64_t M = monthInSeconds;
    bool dirty = false;
    // The houses by id, gathered once a step and only when a record needs its house.
    std::optional<std::unordered_map<std::string, HouseBaseValueHolder*>> houses;
    auto houseOf = [&](const std::string& id) -> HouseBaseValueHolder* {
        if (!houses) {
            houses.emplace();
            // If two houses share an id, emplace keeps the first one found.
            for (HouseBaseValueHolder* h : liveHouses()) houses->emplace(h->houseID, h);
        }
        auto it = houses->find(id);
        return it == houses->end() ? nullptr : it->second;
    };
    for (RentHouse& r : RentHouses) {
        switch (r.status) {
            case RentHouseStatus::IS_RENTED:
                // The end is tested before rent and events, so a lease that has run out gets
                // neither in this step.
                if (now >= r.rent_endTime) {
                    // Months not added by the end are not added after it.
                    r.status = RentHouseStatus::IS_ENDED;
                    dirty = true;
                    break;
                }
                if (r.rent_nextCollected < now) {
                    // Every boundary before now, in one go; one exactly at now is not passed yet.
                    const int64_t n = (now - r.rent_nextCollected - 1) / M + 1;
                    r.rent_lastCollected = r.rent_nextCollected + (n - 1) * M;
                    r.rent_nextCollected += n * M;
                    r.collectPayment = rent::addTimes32(r.collectPayment, n, r.paymentPerMonth);
                    dirty = true;
                }
                // Zero means no emergency is planned. A new one is drawn only when none is open
                // and the lease still has kinds left.
                if (r.emergencyEvt == RentHouseEvent::NONE && r.rent_nextEventTime == 0 && !r.emergencyEvents.empty())
                    r.rent_nextEventTime = now + GetTimeToProcEmergencyEvent();
                if (r.rent_nextEventTime >= 1 && now >= r.rent_nextEventTime) {
                    procEmergency(r, houseOf(r.houseId));
                    r.rent_nextEventTime = 0;
                    dirty = true;
                }
                // Zero means this lease has no past due date, hence the test for at least 1.
                if (r.rent_pastDueTime >= 1 && now >= r.rent_pastDueTime) {
                    r.status = RentHouseStatus::PAST_DUE;
                    dirty = true;
                }
                break;
            case RentHouseStatus::IS_EVICT:
                if (now >= r.rent_endEvictTime) {
                    r.status = RentHouseStatus::IS_ENDED;
                    dirty = true;
                }
                break;
            case RentHouseStatus::NEED_EMERGENCY_REPAIR:
                // The repair was not started in time, so the tenant leaves.
                if (now >= r.rent_emergencyEndContractTime) {
                    r.status = RentHouseStatus::TENANT_BREAK_LEASE;
                    dirty = true;
                }
                break;
            case RentHouseStatus::IS_EMERGENCY_REPAIR:
                if (now >= r.rent_endFixEmergencyTime) {
                    // The next step schedules the next emergency.
                    r.status = RentHouseStatus::IS_RENTED;
                    // The scheduling test above needs NONE here; with the old event left in place
                    // no further emergency would be planned.
                    r.emergencyEvt = RentHouseEvent::NONE;
                    r.rent_startFixEmergencyTime = r.rent_endFixEmergencyTime = 0;
                    dirty = true;
                }
                break;
            // Time alone does not move these statuses on; only the value change below still
            // applies to them.
            case RentHouseStatus::FREE:
            case RentHouseStatus::PAST_DUE:
            case RentHouseStatus::IS_ENDED:
            case RentHouseStatus::TENANT_BREAK_LEASE:
                break;
        }
        // This stands outside the switch because a house gains or loses value whatever the state
        // of its lease.
        if (now >= r.rent_nextValueChangeTime) {
            changeValue(r, houseOf(r.houseId));
            dirty = true;
        }
    }
    // One save after the loop covers all changed records, and a step that changed nothing writes
    // nothing.
    if (dirty) ForceSaveData();
}

}  // namespace game
