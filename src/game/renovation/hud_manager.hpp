#pragma once
// The strip of work icons of the current house.
#include <vector>

#include "engine/component.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace game {

class HUDManager : public eng::Component {
public:
    static HUDManager* Instance();

    struct Icon {
        WrokerManager kind;
        bool personal;
        HandyManType handyMan;
    };
    std::vector<Icon> icons;

    void Awake() override;
    void UpdateWorkerManager(WrokerManager _wm, bool _isPersonal, HandyManType _hmt);
    void HouseSwitchUpdate(SharedWorkerManagerMap hires);
    // Every icon leaves the strip; called before another house is shown and when a sale closes.
    void CleanCurrentHouseHUD();

    static void describe(eng::Describe<HUDManager>& d);
};

}  // namespace game
