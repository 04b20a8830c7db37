#pragma once
// The tier popup of the workshop: the prices of "standard", "improved" and "highend" work on
// one spec, only the tiers that still raise it shown, and paying for the chosen one.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "platform/backend/backend_client.hpp"

namespace eng {
struct Text;
}

namespace game {

class HouseWorkshopLogic;

class FixUpgradeLogic : public eng::Component {
public:
    int32_t standardPrice = 0, improvedPrice = 0, high_endPrice = 0;

    eng::Ref<eng::Text> title;
    eng::Ref<eng::Object> standardButton, improvedButton, highendButton;
    eng::Ref<eng::Text> standardPriceText, improvedPriceText, highendPriceText;
    eng::Ref<HouseWorkshopLogic> houseWorkshopLogic;
    eng::Ref<eng::Object> miniLoading, errorPopup;
    eng::Ref<eng::Object> instBoxWorkerHUD, instArrowWorkerHUD;

    void CurrentValuesStatus_ButtonsController(float _value, int32_t _standardPrice, int32_t _improvedPrice,
                                               int32_t _highendPrice);
    void PurchaseButton(std::string _type);
    void PurchaseSuccess(const eng::Json& result);
    void PurchaseFailed(const plat::BackendError& error);

    static void describe(eng::Describe<FixUpgradeLogic>& d);

private:
    void tutorialStep();
};

// Closes a popup the way its own closer does, or hides it when it has none.
void ClosePopupObject(eng::Object* popup);

}  // namespace game
