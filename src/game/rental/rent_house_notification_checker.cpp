/*
 * At intervals of real time, walks the rental records and schedules, keeps or cancels local
 * notifications to match them. Update only keeps the timer and starts CheckRentals, a routine
 * spread over frames. An emergency or past-due reminder is known to the notification manager by
 * its full text, so the same address must give the same text at each check. The rent reminder goes
 * by a fixed id instead, because its text changes with the amount.
 */
#include "game/rental/rent_house_notification_checker.hpp"

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace game {

ENG_COMPONENT(RentHouseNotificationChecker);

void RentHouseNotificationChecker::Update() {
    const double now = eng::Time::realtimeSinceStartup();
    if (now <= timer) return;
    // Set before the routine starts, so the next frame does not start another one; with an
    // interval of 5, a check at 12.0 s allows the next after 17.0 s.
    timer = static_cast<float>(now + checkInterval);
    startRoutine(CheckRentals());
}

eng::Routine RentHouseNotificationChecker::CheckRentals() {
    // One record a frame; the list may change in between, so it is read afresh each time.
    for (size_t i = 0;; ++i) {
        PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
        LocalNotificationManager* notes = LocalNotificationManager::Instance();
        if (!rentals || !notes || i >= rentals->RentHouses.size()) break;
        // The reference is good only until the co_await below, since a changed list may move its
        // records.
        const RentHouse& r = rentals->RentHouses[i];
        const std::string emergency = fmt::format("An emergency issue appeared at {0}", r.houseAddress);
        const std::string pastDue = fmt::format("Tenant failed to pay lease at {0}", r.houseAddress);
        if (r.status != RentHouseStatus::IS_RENTED) {
            notes->CancelNotification(emergency);
            notes->CancelNotification(pastDue);
        } else if (r.rent_pastDueTime > 0) {
            // A past-due time of 1000 at clock 940 gives a delay of 60; a moment already reached
            // schedules nothing.
            const int64_t delay = r.rent_pastDueTime - rentals->time;
            if (!notes->HasNotification(pastDue) && delay > 0) {
                notes->CreateNotification(pastDue, static_cast<float>(delay), "");
                if (enableLog) eng::Log::info(fmt::format("Create tenant fail message [{0}] after {1} sec", pastDue, delay));
            }
        } else if (r.rent_nextEventTime > 0) {
            const int64_t delay = r.rent_nextEventTime - rentals->time;
            if (!notes->HasNotification(emergency) && delay > 0) {
                notes->CreateNotification(emergency, static_cast<float>(delay), "");
                if (enableLog)
                    eng::Log::info(fmt::format("Create emergency report message [{0}] after {1} sec", emergency, delay));
            }
        }
        co_await eng::nextFrame();
    }
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    LocalNotificationManager* notes = LocalNotificationManager::Instance();
    if (!rentals || !notes) co_return;
    const int32_t total = rentals->GetTotalPredictMoneyOnNextMonths(predictMonth);
    // Cancelled even when the total is 0, so no reminder with an old amount is left behind.
    notes->CancelNotificationById(kCollectMoneyId);
    if (total > 0)
        notes->CreateNotificationWithId(
            kCollectMoneyId, "You have " + eng::formatN0(total) + "$ to collect from your rental properties",
            predictMonth * rentals->MonthInSeconds());
}

void RentHouseNotificationChecker::describe(eng::Describe<RentHouseNotificationChecker>& d) {
    using C = RentHouseNotificationChecker;
    d.field("checkInterval", &C::checkInterval);
    d.field("predictMonth", &C::predictMonth);
    d.field("enableLog", &C::enableLog);
    d.field("timer", &C::timer);
}

}  // namespace game
