/*
 * Passes a hire straight to the panel of current houses, or does nothing without one.
 */
#include "game/renovation/renovation_crew_logic.hpp"

#include "game/renovation/current_active_houses.hpp"

namespace game {

void RenovationCrewLogic::BeginHiring(WrokerManager _wm) {
    if (auto* panel = CurrentActiveHouses::Instance()) panel->UpdateWorkerManagers(_wm);
}

ENG_COMPONENT(RenovationCrewLogic);

}  // namespace game
