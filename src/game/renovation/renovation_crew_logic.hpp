#pragma once
// Hiring with no payment and no limit, for the interface and tools.
#include "engine/component.hpp"
#include "game/common/enums.hpp"

namespace game {

class RenovationCrewLogic : public eng::Component {
public:
    void BeginHiring(WrokerManager _wm);

    static void describe(eng::Describe<RenovationCrewLogic>& d) {
        d.method("BeginHiring", &RenovationCrewLogic::BeginHiring);
    }
};

}  // namespace game
