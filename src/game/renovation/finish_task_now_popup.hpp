#pragma once
// The offer to finish one job at once for gems, shared by every icon of the strip.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

class WrokerManagerHUD;

class FinishTaskNowPopup : public eng::Component {
public:
    // Gems; kept between openings, so an icon that sets no base adds to the last price.
    int32_t price = 0;
    eng::Ref<WrokerManagerHUD> ReferenceObject;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Object> noMoreGemsPopup;

    void PurchaseButton();
    void Close();

    static void describe(eng::Describe<FinishTaskNowPopup>& d);
};

}  // namespace game
