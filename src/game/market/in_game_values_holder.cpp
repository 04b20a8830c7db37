#include "game/market/in_game_values_holder.hpp"

#include "engine/world.hpp"

namespace game {

void InGameValuesHolder::Awake() { ClaimInstance(this); }

void InGameValuesHolder::describe(eng::Describe<InGameValuesHolder>& d) {
    d.field("freshHouseValueDecrease", &InGameValuesHolder::freshHouseValueDecrease);
    d.field("houseExpirationTimerInSeconds", &InGameValuesHolder::houseExpirationTimerInSeconds);
    d.field("houseSpecsDamageMax", &InGameValuesHolder::houseSpecsDamageMax);
    d.field("addedValueOnRepair", &InGameValuesHolder::addedValueOnRepair);
    d.field("offersCount", &InGameValuesHolder::offersCount);
}

ENG_COMPONENT(InGameValuesHolder);

}  // namespace game
