#include "game/market/house_attributes_logic.hpp"

#include "engine/ui/text.hpp"

namespace game {

ENG_COMPONENT(HouseAttributesLogic);

}  // namespace game
