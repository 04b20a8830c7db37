/*
 * Polls the value of the house open in the active-houses panel at a fixed interval and rewrites
 * the label only when the number differs from the last one taken.
 */
#include "game/market/house_value_updater.hpp"

#include "engine/format.hpp"
#include "engine/time.hpp"
#include "engine/ui/text.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace game {

// No value has been taken yet; -1 differs from a first value of 0, so that one is written too.
void HouseValueUpdater::Awake() { oldValue = -1; }

void HouseValueUpdater::Update() {
    const double now = eng::Time::realtimeSinceStartup();
    if (now <= lastUpdated) return;
    // Holds the time of the next read: at 10 with an interval of 2 it becomes 12, and the first
    // frame past 12 reads again.
    lastUpdated = static_cast<float>(now + updateInterval);
    refresh();
}

void HouseValueUpdater::refresh() {
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    HouseBaseValueHolder* house = panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    // With no open house, or one that is not for rent, the label keeps its last text.
    if (!house || !rentals || !rentals->IsThisHouseForRent(house->houseID)) return;
    if (house->valueNumber == oldValue) return;
    oldValue = house->valueNumber;
    if (text_houseValue) text_houseValue->text = eng::formatN0(oldValue);
}

void HouseValueUpdater::describe(eng::Describe<HouseValueUpdater>& d) {
    d.field("updateInterval", &HouseValueUpdater::updateInterval);
    d.field("oldValue", &HouseValueUpdater::oldValue);
    d.field("lastUpdated", &HouseValueUpdater::lastUpdated);
    d.field("text_houseValue", &HouseValueUpdater::text_houseValue);
}

ENG_COMPONENT(HouseValueUpdater);

}  // namespace game
