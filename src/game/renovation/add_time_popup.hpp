#pragma once
// The offer of extra deadline time for gems.
#include "engine/component.hpp"

namespace game {

class AddTimePopup : public eng::Component {
public:
    // Opened by the deadline end (true) rather than by the player (false).
    bool isOpenHouseOpen = false;

    static void describe(eng::Describe<AddTimePopup>& d) { d.field("isOpenHouseOpen", &AddTimePopup::isOpenHouseOpen); }
};

}  // namespace game
