/*
 * Keeps a count on screen of the rentals that hold uncollected rent. Start launches a routine that
 * waits for the rental data, makes the first count and sets initchecker; from then on Update
 * recounts whenever badgeUpdateInterval has passed. Both paths go through UpdateBadge and share
 * timer, the time of the next count.
 */
#include "game/rental/income_property_badge_checker.hpp"

#include "engine/time.hpp"
#include "engine/ui/text.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace game {
namespace {

constexpr double kLoadedPollSeconds = 0.2;
constexpr double kSettleSeconds = 3;

float now() { return static_cast<float>(eng::Time::realtimeSinceStartup()); }

}  // namespace

void IncomePropertyBadgeChecker::Start() { startRoutine(WaitForRentals()); }

eng::Routine IncomePropertyBadgeChecker::WaitForRentals() {
    for (;;) {
        PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
        if (rentals && rentals->IsDataLoaded()) break;
        co_await eng::wait(kLoadedPollSeconds);
    }
    co_await eng::wait(kSettleSeconds);
    initchecker = true;
    // With the default interval of 2, data found at 10 s gives a first count at 13 s and the next
    // once the clock passes 15 s.
    timer = now() + badgeUpdateInterval;
    UpdateBadge();
    // Tests the count UpdateBadge has just stored, so it must follow that call.
    if (currentBadgeNumb > 0) eng::SetActiveSelf(obj_incomeProperties.get(), true);
}

void IncomePropertyBadgeChecker::Update() {
    if (!initchecker || now() <= timer) return;
    timer = now() + badgeUpdateInterval;
    UpdateBadge();
}

void IncomePropertyBadgeChecker::UpdateBadge() {
    int32_t count = 0;
    // Each comparison adds 0 or 1, so payments of 0, 150 and 90 count as 2, not 240.
    if (PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance())
        for (const RentHouse& r : rentals->RentHouses) count += r.collectPayment > 0;
    eng::SetActiveSelf(obj_badge.get(), count > 0);
    if (count > 0)
        if (auto* t = text_badgeNumb.get()) t->text = std::to_string(count);
    currentBadgeNumb = count;
}

void IncomePropertyBadgeChecker::describe(eng::Describe<IncomePropertyBadgeChecker>& d) {
    using B = IncomePropertyBadgeChecker;
    d.field("obj_badge", &B::obj_badge);
    d.field("text_badgeNumb", &B::text_badgeNumb);
    d.field("obj_incomeProperties", &B::obj_incomeProperties);
    d.field("badgeUpdateInterval", &B::badgeUpdateInterval);
    d.field("currentBadgeNumb", &B::currentBadgeNumb);
    d.field("initchecker", &B::initchecker);
    d.field("timer", &B::timer);
    d.method("UpdateBadge", &B::UpdateBadge);
}

ENG_COMPONENT(IncomePropertyBadgeChecker);

}  // namespace game
