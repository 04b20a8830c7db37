#pragma once
// One gems-for-cash offer of the cash screen; also credits the cash of the promotional pack.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class IAPManager;

class MoreCashLogic : public eng::Component {
public:
    int32_t gems = 0;  // the price
    int32_t cash = 0;  // what it buys
    eng::Ref<eng::Object> moreCashPopup, successPopup, noGemsPopup, errorPopup, miniLoading;
    eng::Ref<eng::Object> IAPManager;

    void Purchase();
    // The cash of the promotional pack just bought.
    void IAPSuccess();
    void UpdateCashText();

    static void describe(eng::Describe<MoreCashLogic>& d);

private:
    void failed();
    game::IAPManager* manager() const;
};

}  // namespace game
