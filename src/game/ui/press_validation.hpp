#pragma once
// The main buttons open their screen only when there is a house it can act on; otherwise a
// popup says what to do first.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

class PressValidation : public eng::Component {
public:
    eng::Ref<eng::Object> pressValidationPopup;  // no house to work on
    eng::Ref<eng::Object> openHouseScreen, workshopScreen, renovationCrewScreen, addTimePopup;
    eng::Ref<eng::Object> storeListingScreen, portfolioScreen;
    eng::Ref<eng::Object> resolveOffersPopup;       // a house waits for its offers to be settled
    eng::Ref<eng::Object> youNeedSuccessFlipPopup;  // nothing sold or rented yet
    eng::Ref<eng::Object> openHouseInstBox, openHouseInstArrow, workshopInstBox, workshopInstArrow;

    // "openhouse", "workshop", "renovation" or "time".
    void ButtonPress(std::string screen);
    void HouseListingButton();
    void PortfolioButton();

    static void describe(eng::Describe<PressValidation>& d);
};

}  // namespace game
