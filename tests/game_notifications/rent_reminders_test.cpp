#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/rent_house_notification_checker.hpp"
#include "platform/notifications/notification_schedule.hpp"

namespace {

using game::LocalNotificationManager;
using game::RentHouse;
using S = game::RentHouseStatus;

constexpr int64_t kNow = 1'800'000'000;
constexpr int32_t kMonth = 60;

// The rental portfolio on a still clock, the notification service and the reminder check.
struct Reminders {
    Reminders() {
        eng::Log::setEcho(false);
        eng::Log::clear();
        world.makeCurrent();
        eng::Object* o = world.createObject("Managers");
        rentals = o->AddComponent<game::PlayerRentHouseLogic>();
        rentals->monthInSeconds = kMonth;
        rentals->timeInterval = 1e9f;  // the clock does not step by itself here
        rentals->time = kNow;
        notes = o->AddComponent<LocalNotificationManager>();
        checker = o->AddComponent<game::RentHouseNotificationChecker>();
        checker->enableLog = true;
    }
    RentHouse& rental(const std::string& address, S status, int64_t pastDueIn, int64_t emergencyIn) {
        RentHouse r;
        r.houseId = "id " + address;
        r.houseAddress = address;
        r.status = status;
        r.rent_lastCollected = kNow;
        r.rent_pastDueTime = pastDueIn ? kNow + pastDueIn : 0;
        r.rent_nextEventTime = emergencyIn ? kNow + emergencyIn : 0;
        rentals->RentHouses.push_back(r);
        return rentals->RentHouses.back();
    }
    // Fire time from the start of the last check, or -1 when nothing is scheduled under the id.
    double scheduledIn(const std::string& idText) {
        auto it = notes->scheduled().find(LocalNotificationManager::GetUniqueId(idText));
        return it == notes->scheduled().end() ? -1 : it->second.fireUtc - checkedAt;
    }
    // A second of frames: the check runs over one record a frame.
    void check() {
        checkedAt = eng::Time::nowUtc();
        for (int i = 0; i < 30; ++i) world.frame(1.0 / 30);
    }
    double checkedAt = 0;

    eng::World world;
    game::PlayerRentHouseLogic* rentals;
    LocalNotificationManager* notes;
    game::RentHouseNotificationChecker* checker;
};

std::string emergency(const std::string& a) { return "An emergency issue appeared at " + a; }
std::string pastDue(const std::string& a) { return "Tenant failed to pay lease at " + a; }

TEST(RentReminders, EachRentalIsAnnouncedAsItsStateSays) {
    Reminders r;
    r.rental("1 Past Due Rd", S::IS_RENTED, 600, 300);
    r.rental("2 Leak Ln", S::IS_RENTED, 0, 300);
    r.rental("3 Gone By", S::IS_RENTED, -5, 0);
    r.rental("4 Kept St", S::IS_RENTED, 600, 0);
    r.notes->CreateNotification(pastDue("4 Kept St"), 900, "");
    // Not rented: whatever was announced before is taken back.
    for (auto [address, status] : {std::pair{"5 Late Ave", S::PAST_DUE}, {"6 Evict Ct", S::IS_EVICT},
                                   {"7 Repair Way", S::IS_EMERGENCY_REPAIR}, {"8 Ended Pl", S::IS_ENDED}}) {
        r.rental(address, status, 600, 300);
        r.notes->CreateNotification(emergency(address), 100, "");
        r.notes->CreateNotification(pastDue(address), 100, "");
    }
    r.check();

    struct Expect {
        const char* address;
        double pastDueIn, emergencyIn;  // -1: not scheduled
    };
    const Expect expected[] = {
        {"1 Past Due Rd", 600, -1},  // a lease that stops paying has no emergencies
        {"2 Leak Ln", -1, 300},      {"3 Gone By", -1, -1},  // its time has passed
        {"4 Kept St", 900, -1},      // already announced: left as it was
        {"5 Late Ave", -1, -1},      {"6 Evict Ct", -1, -1}, {"7 Repair Way", -1, -1}, {"8 Ended Pl", -1, -1},
    };
    for (const auto& e : expected) {
        // Scheduled within the second of frames the check takes.
        EXPECT_NEAR(r.scheduledIn(pastDue(e.address)), e.pastDueIn + (e.pastDueIn > 0 ? 0.5 : 0), 0.5) << e.address;
        EXPECT_NEAR(r.scheduledIn(emergency(e.address)), e.emergencyIn + (e.emergencyIn > 0 ? 0.5 : 0), 0.5)
            << e.address;
    }
    EXPECT_TRUE(eng::Log::contains("Create tenant fail message [Tenant failed to pay lease at 1 Past Due Rd] after 600 sec"));
    EXPECT_TRUE(eng::Log::contains("Create emergency report message [An emergency issue appeared at 2 Leak Ln] after 300 sec"));
}

TEST(RentReminders, TheRentReminderFollowsTheMoneyWaiting) {
    Reminders r;
    const std::string reminder = "You have 1,200$ to collect from your rental properties";
    RentHouse& waiting = r.rental("1 Elm St", S::IS_ENDED, 0, 0);
    waiting.collectPayment = 1200;
    r.check();
    EXPECT_NEAR(r.scheduledIn("notify_collect_money"), 8 * kMonth + 0.5, 0.5);
    EXPECT_EQ(r.notes->scheduled().at(LocalNotificationManager::GetUniqueId("notify_collect_money")).body, reminder);

    // Nothing to collect and nobody renting: taken back and not set again.
    r.rentals->RentHouses.front().collectPayment = 0;
    r.checker->timer = 0;
    r.check();
    EXPECT_EQ(r.notes->scheduled().count(LocalNotificationManager::GetUniqueId("notify_collect_money")), 0u);
}

}  // namespace
