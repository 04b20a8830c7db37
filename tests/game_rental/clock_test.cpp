// The rental clock and the lease operations, on a clock the tests set by hand and scripted
// draws. Months last 1,000 s; leases start at kNow.
#include <nlohmann/json.hpp>

#include "rental_fixture.hpp"

namespace rental_test {
namespace {

// The draws of a lease's set-up: months to the first value change, the past-due chance, then
// the past-due offset or the delay to the first emergency.
struct Draws {
    // Counted in months of the test clock, so 10 puts the first value change 10,000 s after the
    // start.
    double valueMonths = 10;
    double chance = 50;  // at or above 15: emergencies
    double then = 5999;  // the latest first emergency: 6 months less a second
};

struct ClockWorld : RentalWorld {
    using RentalWorld::RentalWorld;

    // Puts a house and its record in place, sets the clock to kNow and signs the lease.
    // SetRentInfo takes its random numbers in the order of Draws. The check for 0 pending shows
    // that all three were used, so no leftover can shift the numbers a test scripts next. The
    // returned reference is to the manager's own record and shows what later steps do to it.
    RentHouse& lease(const std::string& id, int32_t rent = 300, int32_t term = 1, Draws d = {}) {
        house(id);
        addRental(id, term);
        rentals->time = kNow;
        g.random.script({d.valueMonths, d.chance, d.then});
        rentals->SetRentInfo(id, rent);
        EXPECT_EQ(g.random.pendingScripted(), 0u);
        return *rentals->GetRentHouse(id);
    }
    // Runs one update directly at a chosen second, without frames or the interval timer. A single
    // call may therefore have many months to catch up on.
    void stepAt(int64_t t) {
        rentals->time = t;
        rentals->UpdateAllCurrentData();
    }
    int32_t cash() const { return g.wallet->cash; }
};

// Two months are collectable at once, 2 × 550 = 1,100, though the first boundary is still a month
// away. The term is in years, so 2 ends after 24 months. A chance draw of 50 is over the limit of
// 15: the past-due time stays 0 and the lease gets its list of eight emergencies.
TEST(RentalLease, StartingALeaseMakesTwoMonthsCollectableAndSchedulesTheEmergencies) {
    ClockWorld w("lease-start");
    RentHouse& r = w.lease("a", 550, 2);
    EXPECT_TRUE(w.g.logged("Set rent info for a price 550"));
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r.paymentPerMonth, 550);
    EXPECT_EQ(r.collectPayment, 1100);
    EXPECT_EQ(r.rent_startTime, kNow);
    EXPECT_EQ(r.rent_lastCollected, kNow);
    EXPECT_EQ(r.rent_nextCollected, kNow + kMonth);
    EXPECT_EQ(r.rent_endTime, kNow + 24 * kMonth);
    EXPECT_EQ(r.rent_nextValueChangeTime, kNow + 10 * kMonth);
    EXPECT_EQ(r.rent_pastDueTime, 0);
    EXPECT_EQ(r.rent_nextEventTime, kNow + 5999);
    EXPECT_EQ(r.emergencyEvents, (std::vector<int32_t>{4, 7, 2, 1, 8, 6, 3, 5}));
    EXPECT_TRUE(w.g.logged("Time to proc emergency event 5999"));
    EXPECT_EQ(w.rentals->GetRentHouseMoneyCollect("a").moneyCollect, 1100);
    // The status is stored as a number, so IS_RENTED has to keep the value 0 for saved leases to
    // keep their meaning.
    const auto stored = nlohmann::json::parse(w.storedRentals())["rentHouses"][0];
    EXPECT_EQ(stored["status"], 0);
    EXPECT_EQ(stored["collectPayment"], 1100);
}

// A boundary counts only when the clock is strictly past it. At 4,500 s those from 1,000 to 4,000
// have passed and add 4 × 300. At exactly 5,000 the fifth is still open, so the count is again 4.
TEST(RentalClock, EveryMonthBoundaryBeforeNowAddsRentAndOneAtNowWaits) {
    struct Case {
        int64_t at;  // after the lease's start
        int32_t months;
        int64_t next;
    };
    for (const Case& c : {Case{kMonth - 1, 0, kMonth}, Case{kMonth, 0, kMonth}, Case{kMonth + 1, 1, 2 * kMonth},
                          Case{kMonth + 3500, 4, 5 * kMonth}, Case{5 * kMonth, 4, 5 * kMonth}}) {
        ClockWorld w("clock-months");
        RentHouse& r = w.lease("a", 300);
        w.stepAt(kNow + c.at);
        EXPECT_EQ(r.collectPayment, 600 + 300 * c.months) << c.at;
        EXPECT_EQ(r.rent_nextCollected, kNow + c.next) << c.at;
        // Last and next collection stay one month apart even when a single step covers several
        // months.
        EXPECT_EQ(r.rent_lastCollected, kNow + c.next - kMonth) << c.at;
        EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    }
}

// A chance of 10 is under 15, so the lease gets a past-due time and no emergencies: one month plus
// the draw, 1,000 + 2,500 = 3,500. The step at 4,200 adds all four boundaries it has passed, the
// one at 4,000 included, and sets the status. From then on the rent stands still at 1,800.
TEST(RentalClock, APastDueTenantPaysUpToNowThenNothingAndIsEvicted) {
    ClockWorld w("clock-pastdue");
    w.g.wallet->level = 4;
    RentHouse& r = w.lease("a", 300, 1, Draws{10, 10, 2500});
    EXPECT_TRUE(w.g.logged("Past-due event will proc after 3500 seconds : "));
    EXPECT_EQ(r.rent_pastDueTime, kNow + 3500);
    EXPECT_EQ(r.rent_nextEventTime, 0);
    EXPECT_TRUE(r.emergencyEvents.empty());
    // Collected rent sits on the money-collect read-out until then.
    w.stepAt(kNow + 4200);
    EXPECT_EQ(r.status, RentHouseStatus::PAST_DUE);
    EXPECT_EQ(r.collectPayment, 600 + 4 * 300);
    w.stepAt(kNow + 9000);
    EXPECT_EQ(r.collectPayment, 1800);
    EXPECT_FLOAT_EQ(w.rentals->GetRentHouseMoneyCollect("a").timeProgress, 1.0f);

    const int32_t before = w.cash();
    // Evicting pays the waiting rent into the wallet at once and then runs for 300 s, counted from
    // the current clock.
    w.rentals->EvictHouse("a");
    EXPECT_EQ(w.cash(), before + 1800);
    EXPECT_EQ(r.totalEarn, 1800);
    EXPECT_EQ(r.collectPayment, 0);
    EXPECT_EQ(r.status, RentHouseStatus::IS_EVICT);
    EXPECT_EQ(r.rent_endEvictTime, kNow + 9000 + 300);
    w.rentals->time = kNow + 9150;
    const RentHouseContract c = w.rentals->GetRentHouseCurrentContract("a");
    EXPECT_EQ(c.gemCost, 15);  // level 4
    EXPECT_FLOAT_EQ(c.customProgress, 0.5f);
    EXPECT_EQ(c.timeCost, 150);
    w.stepAt(kNow + 9299);
    EXPECT_EQ(r.status, RentHouseStatus::IS_EVICT);
    // Unlike a month boundary, the end of an eviction counts at the exact second: at 9,299 it
    // still runs, at 9,300 it is over.
    w.stepAt(kNow + 9300);
    EXPECT_EQ(r.status, RentHouseStatus::IS_ENDED);
    w.g.settle();
    EXPECT_EQ(w.g.client.of("AddUserCurrency").back().args["amount"], 1800);
}

TEST(RentalClock, AnEmergencyRepairedInTimeCostsNoRent) {
    ClockWorld w("clock-repair");
    w.g.wallet->level = 4;
    RentHouse& r = w.lease("a", 300, 1, Draws{10, 50, 2500});
    // The first number is an index from 0, so 3 picks the 1 in {4, 7, 2, 1, ...}. That entry then
    // leaves the list, which keeps it from coming up again in this lease.
    w.g.random.script({3, 15.0});  // the fourth emergency left, and its cost factor
    w.stepAt(kNow + 2600);
    EXPECT_EQ(r.status, RentHouseStatus::NEED_EMERGENCY_REPAIR);
    EXPECT_EQ(r.collectPayment, 600 + 2 * 300);  // the months before it are added first
    EXPECT_EQ(r.emergencyEvt, RentHouseEvent::E_BROKEN_WATER_PIPE);
    EXPECT_EQ(r.emergencyEvents, (std::vector<int32_t>{4, 7, 2, 8, 6, 3, 5}));
    EXPECT_EQ(r.emergencyCost, 4500);  // 1,500 sq ft × 0.2 × 15
    // The deadline counts from the second the emergency was due, 2,500, and not from the step at
    // 2,600 that found it. That leaves 4,500 − 2,600 = 1,900 s, the timeOut checked below.
    EXPECT_EQ(r.rent_emergencyEndContractTime, kNow + 2500 + 2 * kMonth);
    EXPECT_EQ(r.rent_nextEventTime, 0);
    const RentHouseEmergencyInfo e = w.rentals->GetRentHouseEmergencyInfo();
    EXPECT_EQ(e.id, "a");
    EXPECT_EQ(e.content, "Emergency 1");
    EXPECT_EQ(e.image.name, "emergency_1");
    EXPECT_EQ(e.moneyCost, 4500);
    EXPECT_EQ(e.timeOut, 1900);

    w.stepAt(kNow + 3500);  // no month passes while the emergency is open
    EXPECT_EQ(r.collectPayment, 1200);
    w.rentals->FixEmergencyIssue("a");
    EXPECT_EQ(r.status, RentHouseStatus::IS_EMERGENCY_REPAIR);
    // A repair takes 200 s, here from 3,500 to 3,700, so the reading at 3,600 is halfway.
    EXPECT_EQ(r.rent_endFixEmergencyTime, kNow + 3700);
    EXPECT_EQ(w.rentals->GetHouseBaseValueHolder("a")->spentNumber, 120000 + 4500);
    EXPECT_EQ(w.rentals->GetRentHouseEmergencyInfo("a").content, "Emergency 1");
    w.rentals->time = kNow + 3600;
    const RentHouseContract c = w.rentals->GetRentHouseCurrentContract("a");
    EXPECT_EQ(c.gemCost, 9);  // truncate(4 × 1.5) + 3
    EXPECT_FLOAT_EQ(c.customProgress, 0.5f);
    EXPECT_EQ(c.timeCost, 100);

    w.stepAt(kNow + 3700);
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r.emergencyEvt, RentHouseEvent::NONE);
    EXPECT_EQ(r.rent_startFixEmergencyTime, 0);
    // The step that ends the repair only clears it. The next emergency is drawn one step later and
    // counted from that step's clock, so its number is scripted only now.
    w.g.random.script({4000});
    w.stepAt(kNow + 3750);
    EXPECT_EQ(r.collectPayment, 1200 + 300);  // the month passed meanwhile
    EXPECT_EQ(r.rent_nextEventTime, kNow + 3750 + 4000);
}

// A step takes the lease one state further, even when more is overdue. The one at 6,000 adds five
// months and reports the emergency due at 2,500, although its deadline of 4,500 has passed too.
// Only the step after it makes the tenant leave.
TEST(RentalClock, ARestoreAfterMonthsAwayPlaysEveryBoundaryInOrder) {
    ClockWorld w("clock-away");
    w.lease("a", 300, 1, Draws{10, 50, 2500});
    w.house("b", 200000);
    w.addRental("b");  // free: its value changes at the first step
    // Taken only once both records are in the list, since a reference from before the second was
    // added may not survive the list growing.
    RentHouse& r = w.rentals->RentHouses[0];
    // The numbers are used in the order of the records. Index 0 and cost factor 12 go to the first
    // house's emergency; 30 and 5.0 go to the second house, whose value rises by 5 %, from 200,000
    // to 210,000.
    w.g.random.script({0, 12.0, 30, 5.0});
    w.rentals->timeInterval = 1;
    // Closed at kNow; the server says 6,000 s have passed.
    w.rentals->UpdateTime(PlayerRentHouseLogic::DateTime(std::chrono::seconds(kNow + 5999)));
    EXPECT_EQ(w.rentals->time, kNow + 5999);
    w.g.runFor(1.1);  // one step, a second on: the boundary at 6,000 s is not passed yet
    EXPECT_EQ(r.collectPayment, 600 + 5 * 300);
    EXPECT_EQ(r.status, RentHouseStatus::NEED_EMERGENCY_REPAIR);
    EXPECT_EQ(r.emergencyEvt, RentHouseEvent::E_APPLICANTS_NOT_WORKING);
    EXPECT_EQ(w.rentals->GetHouseBaseValueHolder("b")->valueNumber, 210000);
    w.g.runFor(1.1);
    EXPECT_EQ(r.status, RentHouseStatus::TENANT_BREAK_LEASE);
    EXPECT_EQ(w.rentals->GetRentHouseWhichTenantBrokeLease(), &r);
    EXPECT_FALSE(w.rentals->HasAnyOneRentedThisHouse("a"));
    EXPECT_EQ(r.collectPayment, 2100);

    // Cleaning up costs 300, so wallet and totalEarn both rise by 500 − 300 = 200. The server is
    // sent the rent and the cost as two separate calls, which the last two checks tell apart.
    r.collectPayment = 500;
    const int32_t before = w.cash();
    w.rentals->CleanAbbadonedHouse("a");
    EXPECT_EQ(r.status, RentHouseStatus::IS_ENDED);
    EXPECT_EQ(w.cash(), before + 200);
    EXPECT_EQ(r.totalEarn, 200);
    EXPECT_EQ(w.rentals->GetRentHouseWhichTenantBrokeLease(), nullptr);
    w.g.settle();
    EXPECT_EQ(w.g.client.of("AddUserCurrency").back().args["amount"], 500);
    EXPECT_EQ(w.g.client.of("SubtractUserCurrency").back().args["amount"], 300);
}

// The end at 12,000 wins over the months before it: a step at 12,500 closes the lease and leaves
// only the 600 from its start. The emergency is taken out first because it would otherwise be due
// on the way, at 5,999.
TEST(RentalClock, ALeaseEndedWhileAwayAddsNoMoreMonths) {
    ClockWorld w("clock-end");
    RentHouse& r = w.lease("a", 300, 1, Draws{10, 50, 5999});
    r.rent_nextEventTime = 0;
    r.emergencyEvents.clear();
    w.stepAt(kNow + 12 * kMonth + 500);
    EXPECT_EQ(r.status, RentHouseStatus::IS_ENDED);
    EXPECT_EQ(r.collectPayment, 600);
    // A lease that ran out still counts as a tenant here, whereas one the tenant broke gives
    // false.
    EXPECT_TRUE(w.rentals->HasAnyOneRentedThisHouse("a"));
}

// The first draw picks the direction, up below 60 and down from 60 on. The second is the share in
// percent, so 3.5 on a value of 100,000 gives −3,500.
TEST(RentalClock, TheValueGoesUpOrDownByItsShareAndThenFollowsItsGrid) {
    struct Case {
        double c, u;
        int32_t delta;
        RentHouseValueChange way;
    };
    for (const Case& k : {Case{10, 5.0, 5000, RentHouseValueChange::UP}, Case{59, 11.0, 11000, RentHouseValueChange::UP},
                          Case{60, 3.5, -3500, RentHouseValueChange::DOWN},
                          Case{99, 5.0, -5000, RentHouseValueChange::DOWN}}) {
        ClockWorld w("clock-value");
        HouseBaseValueHolder* h = w.house("a", 100000);
        RentHouse& r = w.addRental("a");
        w.g.random.script({k.c, k.u});
        w.stepAt(kNow);
        EXPECT_EQ(h->valueNumber, 100000 + k.delta) << k.c;
        EXPECT_EQ(r.valueChange, k.way);
        EXPECT_TRUE(w.g.logged("Value added : " + std::to_string(k.delta)));
        // The grid of three months from 0: the first point after now.
        EXPECT_EQ(r.rent_nextValueChangeTime, (kNow / 3000 + 1) * 3000);
        w.g.settle();
        EXPECT_NE(w.g.data()[h->StorageKey()].find("\"valueNumber\":" + std::to_string(100000 + k.delta)),
                  std::string::npos);
    }
}

// The overdue time moves on by three months until it is past the clock: from kNow − 7,000 over
// −4,000 and −1,000 to +2,000. The old direction is reset to EQUAL, so a record without a house
// does not go on showing a rise.
TEST(RentalClock, ARecordWithoutItsHouseKeepsTheGridButChangesNoValue) {
    ClockWorld w("clock-novalue");
    RentHouse& r = w.addRental("gone");
    r.rent_nextValueChangeTime = kNow - 7000;
    r.valueChange = RentHouseValueChange::UP;
    w.g.random.script({10, 5.0});
    w.stepAt(kNow);
    EXPECT_EQ(r.valueChange, RentHouseValueChange::EQUAL);
    EXPECT_EQ(r.rent_nextValueChangeTime, kNow + 2000);
    EXPECT_EQ(w.g.random.pendingScripted(), 2u);  // nothing drawn for it
    w.g.random.clearScripted();
}

// With a single entry left, index 0 is the only choice, and the cost is 1,500 × 0.2 × 10 = 3,000.
// A step at the due second itself is enough to raise the emergency. Afterwards the list is empty,
// so the next event time stays 0 and the lease simply runs on.
TEST(RentalClock, EachEmergencyHappensOnceALease) {
    ClockWorld w("clock-once");
    RentHouse& r = w.lease("a");
    r.emergencyEvents = {5};
    r.rent_nextEventTime = kNow + 10;
    w.g.random.script({0, 10.0});
    w.stepAt(kNow + 10);
    EXPECT_EQ(r.emergencyEvt, RentHouseEvent::E_WATER_LEAK_UNDER_SINK);
    w.rentals->FixEmergencyIssue("a");
    w.rentals->FixEmergencyIssue("a");  // already running: nothing more is spent
    EXPECT_EQ(w.rentals->GetHouseBaseValueHolder("a")->spentNumber, 120000 + 3000);
    w.stepAt(kNow + 210);
    w.stepAt(kNow + 220);
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r.rent_nextEventTime, 0);  // none left to schedule
    w.stepAt(kNow + 5 * kMonth);
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
}

// The draws are not scripted here, so 100 leases per term probe the range. For one year the
// past-due time must fall from 1,000 up to, but not including, 11,000 s after the start. A chance
// of 100 forces a past-due tenant; 0 rules it out and leaves all eight emergencies.
TEST(RentalLease, PastDueComesAfterTheFirstMonthAndBeforeTheLastOrNotAtAll) {
    ClockWorld w("lease-chance");
    for (int32_t term = 1; term <= 3; ++term) {
        w.rentals->chanceToPastDue = 100;
        for (int i = 0; i < 100; ++i) {
            const std::string id = "p" + std::to_string(term) + "_" + std::to_string(i);
            w.addRental(id, term);
            w.rentals->SetRentInfo(id, 100);
            const RentHouse& r = *w.rentals->GetRentHouse(id);
            // Measured from the lease's own start, since this test does not set the clock.
            EXPECT_GE(r.rent_pastDueTime - r.rent_startTime, kMonth);
            EXPECT_LT(r.rent_pastDueTime - r.rent_startTime, (12 * term - 1) * kMonth);
            EXPECT_TRUE(r.emergencyEvents.empty());
        }
        w.rentals->chanceToPastDue = 0;
        w.addRental("e" + std::to_string(term), term);
        w.rentals->SetRentInfo("e" + std::to_string(term), 100);
        EXPECT_EQ(w.rentals->GetRentHouse("e" + std::to_string(term))->rent_pastDueTime, 0);
        EXPECT_EQ(w.rentals->GetRentHouse("e" + std::to_string(term))->emergencyEvents.size(), 8u);
    }
}

TEST(RentalLease, BreakingReleasingAndOfferingAgain) {
    ClockWorld w("lease-break");
    RentHouse& r = w.lease("a", 300, 1);
    w.rentals->time = kNow + 500;  // 11.5 months left
    EXPECT_EQ(w.rentals->GetRentHouseCurrentContract("a").gemCost, 9);
    EXPECT_FLOAT_EQ(w.rentals->GetRentHouseCurrentContract("a").contractProgress, 500.0f / 12000.0f);
    w.rentals->BreakLeaseHouse("a");
    EXPECT_EQ(r.status, RentHouseStatus::IS_ENDED);
    EXPECT_EQ(r.collectPayment, 600);  // still collectable
    EXPECT_EQ(w.rentals->GetRentHouseCurrentContract("a").gemCost, 0);

    const int32_t before = w.cash();
    w.rentals->time = kNow + 800;
    // Leasing again runs the whole set-up, so it needs three new draws. The 600 still waiting goes
    // to the wallet first; the 600 collectable afterwards is the new lease's two months at the
    // same rent.
    w.g.random.script({1, 50, 2000});
    w.rentals->ReLease("a");
    EXPECT_EQ(w.cash(), before + 600);
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r.collectPayment, 600);
    EXPECT_EQ(r.rent_endTime, kNow + 800 + 12 * kMonth);

    // Offering the house anew drops the waiting rent without paying it out, which is why the
    // wallet still shows only the 600 from before.
    w.rentals->ReRentHouse("a", 4);
    EXPECT_EQ(r.status, RentHouseStatus::FREE);
    EXPECT_EQ(r.paymentPerMonth, 0);
    EXPECT_EQ(r.collectPayment, 0);
    EXPECT_EQ(r.leaseTerm, 4);
    EXPECT_EQ(w.cash(), before + 600);
}

TEST(RentalLease, SpeedUpsEndAtOnceOnlyFromTheirOwnState) {
    ClockWorld w("lease-speed");
    RentHouse& r = w.lease("a");
    // In a plain rented lease none of these three calls may do anything. Each acts only on its own
    // state: eviction, repair or a house the tenant left.
    w.rentals->SpeedUpEvict("a");
    w.rentals->SpeedupFixEmergencyIssue("a");
    w.rentals->CleanAbbadonedHouse("a");
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    w.rentals->EvictHouse("a");
    w.rentals->SpeedUpEvict("a");
    EXPECT_EQ(r.status, RentHouseStatus::IS_ENDED);

    r.status = RentHouseStatus::IS_EMERGENCY_REPAIR;
    r.emergencyEvt = RentHouseEvent::E_WATER_DRIP;
    r.rent_endFixEmergencyTime = kNow + 100;
    w.rentals->time = kNow + 20;
    w.g.random.script({3000});
    // A repair that ends on the clock leaves the next draw to a later step, but the speed-up makes
    // it within the call. Its number must therefore be scripted beforehand, and it counts from the
    // current 20.
    w.rentals->SpeedupFixEmergencyIssue("a");
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r.emergencyEvt, RentHouseEvent::NONE);
    EXPECT_EQ(r.rent_endFixEmergencyTime, 0);
    EXPECT_EQ(r.rent_nextEventTime, kNow + 20 + 3000);
    // An unknown id creates no record, and the read-outs answer with defaults. That default status
    // is IS_RENTED, so the status alone does not tell a caller whether the house exists.
    w.rentals->SetRentInfo("unknown", 5);
    w.rentals->CollectMoney("unknown", true);
    EXPECT_EQ(w.rentals->RentHouses.size(), 1u);
    EXPECT_EQ(w.rentals->GetRentHouseCurrentContract("unknown").gemCost, 0);
    EXPECT_EQ(w.rentals->GetRentHouseMoneyCollect("unknown").status, RentHouseStatus::IS_RENTED);
}

// The forecast stops at the emergency due at 2,500. Only the boundaries at 1,000 and 2,000 come
// before it, so 600 + 2 × 300 results for 0, 1 and 12 months alike.
TEST(RentalReadouts, MonthProgressAndExpectedIncome) {
    ClockWorld w("readouts");
    RentHouse& r = w.lease("a", 300, 1, Draws{10, 50, 2500});
    w.rentals->time = kNow + 250;
    EXPECT_FLOAT_EQ(w.rentals->GetRentHouseMoneyCollect("a").timeProgress, 0.25f);
    // Waiting now, plus the two whole months before the emergency stops the rent.
    for (int32_t months : {0, 1, 12}) EXPECT_EQ(w.rentals->GetTotalPredictMoneyOnNextMonths(months), 600 + 600);
    // A tenant past due: the month stops where the paying stopped.
    r.rent_pastDueTime = kNow + 1100;
    r.rent_lastCollected = kNow + 1000;
    w.rentals->time = kNow + 1900;
    // Progress is (1,100 − 1,000) / 1,000 = 0.1. Measured to the clock at 1,900 it would be 0.9.
    EXPECT_FLOAT_EQ(w.rentals->GetRentHouseMoneyCollect("a").timeProgress, 0.1f);
    r.status = RentHouseStatus::IS_ENDED;
    r.collectPayment = 0;
    EXPECT_FLOAT_EQ(w.rentals->GetRentHouseMoneyCollect("a").timeProgress, 0.0f);
}

// A start loads the leases before the server's time is in. Steps on the clock still counting
// from 0 would schedule the emergency a repair left unscheduled near 1970, report it at once
// and let its deadline pass: the tenant gone at every restart.
TEST(RentalClock, LoadedLeasesWaitForTheServersTimeBeforeTheyStep) {
    ClockWorld w("clock-unsynced");
    RentHouse& r = w.lease("a");
    r.rent_nextEventTime = 0;  // as a finished repair leaves it
    w.rentals->time = 0;
    w.rentals->timeInterval = 1;
    // At an interval of 1 s this leaves room for three steps, so the unchanged record shows that
    // they were held back and not merely not due.
    w.g.runFor(3.5);
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(r.rent_nextEventTime, 0);
    EXPECT_EQ(r.emergencyEvents.size(), 8u);

    w.rentals->UpdateTime(PlayerRentHouseLogic::DateTime(std::chrono::seconds(kNow + 100)));
    w.g.random.script({4000});
    w.g.runFor(1.1);
    EXPECT_EQ(r.status, RentHouseStatus::IS_RENTED);
    // One step has run since the server's 100, so the draw is added to 101.
    EXPECT_EQ(r.rent_nextEventTime, kNow + 101 + 4000);
}

TEST(RentalClock, TheStepRunsOncePerIntervalOnWholeSecondsAndSavesOnlyOnChange) {
    ClockWorld w("clock-step");
    w.lease("a");
    w.rentals->timeInterval = 1;
    w.rentals->UpdateTime(PlayerRentHouseLogic::DateTime(std::chrono::milliseconds(kNow * 1000 + 999)));
    EXPECT_EQ(w.rentals->time, kNow);  // the fraction dropped
    w.g.settle();
    const size_t saves = w.g.client.of("UpdateUserData").size();
    for (int i = 0; i < 300; ++i) w.g.world.frame(1.0 / 30);  // 10 s
    // The sum of 300 frame lengths of 1/30 s may end just short of the tenth second, so nine or
    // ten steps are both accepted.
    EXPECT_GE(w.rentals->time, kNow + 9);
    EXPECT_LE(w.rentals->time, kNow + 10);
    w.g.settle();
    // The first boundary is 1,000 s away, so these steps only move the clock and must not send a
    // save.
    EXPECT_EQ(w.g.client.of("UpdateUserData").size(), saves);
}

}  // namespace
}  // namespace rental_test
