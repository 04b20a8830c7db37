#include "game/renovation/house_workshop_logic.hpp"

#include "engine/ui/text.hpp"
#include "game/renovation/current_active_houses.hpp"

namespace game {

void HouseWorkshopLogic::FillCurrentHouseValues(float _paintValue, float _flooringValue, float _bathroomValue,
                                                float _kitchenValue, float _roofValue, float _curbValue,
                                                int32_t _houseIndex) {
    houseIndex = _houseIndex;
    auto* panel = CurrentActiveHouses::Instance();
    if (!panel || _houseIndex != panel->currentHouseIndex) return;
    paintValue = _paintValue;
    flooringValue = _flooringValue;
    bathroomValue = _bathroomValue;
    kitchenValue = _kitchenValue;
    roofValue = _roofValue;
    curbValue = _curbValue;
}

void HouseWorkshopLogic::describe(eng::Describe<HouseWorkshopLogic>& d) {
    d.field("paintValue", &HouseWorkshopLogic::paintValue);
    d.field("flooringValue", &HouseWorkshopLogic::flooringValue);
    d.field("bathroomValue", &HouseWorkshopLogic::bathroomValue);
    d.field("kitchenValue", &HouseWorkshopLogic::kitchenValue);
    d.field("roofValue", &HouseWorkshopLogic::roofValue);
    d.field("curbValue", &HouseWorkshopLogic::curbValue);
    d.field("houseIndex", &HouseWorkshopLogic::houseIndex);
    d.field("paintTimerText", &HouseWorkshopLogic::paintTimerText);
    d.field("flooringTimerText", &HouseWorkshopLogic::flooringTimerText);
    d.field("bathroomTimerText", &HouseWorkshopLogic::bathroomTimerText);
    d.field("kitchenTimerText", &HouseWorkshopLogic::kitchenTimerText);
    d.field("roofTimerText", &HouseWorkshopLogic::roofTimerText);
    d.field("curbTimerText", &HouseWorkshopLogic::curbTimerText);
    d.field("timerPaintButtonPasue", &HouseWorkshopLogic::timerPaintButtonPasue);
    d.field("timerFlooringButtonPause", &HouseWorkshopLogic::timerFlooringButtonPause);
    d.field("timerBathroomButtonPause", &HouseWorkshopLogic::timerBathroomButtonPause);
    d.field("timerKitchenButtonPause", &HouseWorkshopLogic::timerKitchenButtonPause);
    d.field("timerRoofButtonPause", &HouseWorkshopLogic::timerRoofButtonPause);
    d.field("timerCurbButtonPause", &HouseWorkshopLogic::timerCurbButtonPause);
    d.method("FillCurrentHouseValues", &HouseWorkshopLogic::FillCurrentHouseValues);
}

ENG_COMPONENT(HouseWorkshopLogic);

}  // namespace game
