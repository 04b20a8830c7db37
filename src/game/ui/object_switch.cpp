/*
 * Shows or hides its own object on a bound call, acting only on a change.
 */
#include "game/ui/object_switch.hpp"

#include "engine/object.hpp"

namespace game {

void ObjectSwitch::SetActive(bool active) { eng::SetActiveSelf(&object(), active); }

ENG_COMPONENT(ObjectSwitch);

}  // namespace game
