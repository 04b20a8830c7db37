#pragma once
// The renovation workshop of the current house: six specs, their timers and pause markers.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace eng {
struct Text;
}

namespace game {

class HouseWorkshopLogic : public eng::Component {
public:
    float paintValue = 0, flooringValue = 0, bathroomValue = 0, kitchenValue = 0, roofValue = 0, curbValue = 0;
    int32_t houseIndex = 0;

    // The labels of the six timer buttons, in spec order.
    eng::Ref<eng::Text> paintTimerText, flooringTimerText, bathroomTimerText, kitchenTimerText, roofTimerText,
        curbTimerText;
    eng::Ref<eng::Object> timerPaintButtonPasue, timerFlooringButtonPause, timerBathroomButtonPause,
        timerKitchenButtonPause, timerRoofButtonPause, timerCurbButtonPause;

    // Takes the values only for the current house.
    void FillCurrentHouseValues(float _paintValue, float _flooringValue, float _bathroomValue, float _kitchenValue,
                                float _roofValue, float _curbValue, int32_t _houseIndex);

    static void describe(eng::Describe<HouseWorkshopLogic>& d);
};

}  // namespace game
