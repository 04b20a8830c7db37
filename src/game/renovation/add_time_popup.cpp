#include "game/renovation/add_time_popup.hpp"

namespace game {
ENG_COMPONENT(AddTimePopup);
}
