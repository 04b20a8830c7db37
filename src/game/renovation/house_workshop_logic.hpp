#pragma once
// The renovation workshop of the current house: six specs with their gauges, a fix or
// upgrade label, running timers with pause markers and a max marker. A spec opens the tier
// popup; once a tier is paid, PostPurchase works out how long the work takes and what it
// gains, and starts it on the house record.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "game/common/enums.hpp"

namespace eng {
struct Text;
}

namespace game {

class HouseSpecsApplier;
class FixUpgradeLogic;

class HouseWorkshopLogic : public eng::Component {
public:
    using SpecsType = WorkshopSpecsType;
    using PurchaseType = game::PurchaseType;

    // Copies of the current house's spec values.
    float paintValue = 0, flooringValue = 0, bathroomValue = 0, kitchenValue = 0, roofValue = 0, curbValue = 0;
    int32_t houseIndex = 0;
    SpecsType st = SpecsType::none;
    PurchaseType pt = PurchaseType::none;
    int32_t standardPrice = 0, improvedPrice = 0, highendPrice = 0;
    int32_t standardRequiredTime = 0, improvedRequiredTime = 0, highendRequiredTime = 0;

    // ---- scene references, each set in spec order ----
    eng::Ref<eng::Text> paintButtonText, flooringButtonText, bathroomButtonText, kitchenButtonText, roofButtonText,
        curbButtonText;
    eng::Ref<HouseSpecsApplier> paintGauge, flooringGauge, bathroomGauge, kitchenGauge, roofGauge, curbGauge;
    eng::Ref<eng::Object> timerPaintButton, timerFlooringButton, timerBathroomButton, timerKitchenButton,
        timerRoofButton, timerCurbButton;
    eng::Ref<eng::Text> paintTimerText, flooringTimerText, bathroomTimerText, kitchenTimerText, roofTimerText,
        curbTimerText;
    eng::Ref<eng::Object> timerPaintButtonPasue, timerFlooringButtonPause, timerBathroomButtonPause,
        timerKitchenButtonPause, timerRoofButtonPause, timerCurbButtonPause;
    eng::Ref<eng::Object> paintMax, flooringMax, bathroomMax, kitchenMax, roofMax, curbMax;
    eng::Ref<FixUpgradeLogic> fixUpgradePopup;
    eng::Ref<eng::Object> needMoreWorkers;  // carries the crew suggestion

    static constexpr float kMaxValue = 98.0f;

    void OnEnable() override;

    // Takes the values only for the current house.
    void FillCurrentHouseValues(float _paintValue, float _flooringValue, float _bathroomValue, float _kitchenValue,
                                float _roofValue, float _curbValue, int32_t _houseIndex);
    void Refresh();
    void ApplySpecsValue();
    void UpdateButtonText();
    void FixUpgradeButton(std::string _wsp);
    bool IsEligibleToFixUpgrade(std::string _st);
    void PostPurchase();

    static void describe(eng::Describe<HouseWorkshopLogic>& d);

private:
    struct Slot {
        float* value;
        eng::Ref<eng::Text>* label;
        eng::Ref<HouseSpecsApplier>* gauge;
        eng::Ref<eng::Object>* timerButton;
        eng::Ref<eng::Object>* maxMarker;
    };
    Slot slot(SpecsTimerType s);
};

}  // namespace game
