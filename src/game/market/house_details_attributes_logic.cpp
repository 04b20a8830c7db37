/*
 * Hands six stored spec numbers to their gauges each time the component is enabled, and passes a
 * press of the buy button to the listing entry it refers to. The numbers must be in the fields
 * before OnEnable runs; after a later change ApplySpecsValue has to be called again, since the
 * gauges get a value only through it.
 */
#include "game/market/house_details_attributes_logic.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/house_specs_applier.hpp"

namespace game {
namespace {

// An empty reference, or an object without a HouseSpecsApplier, is passed over, so one gauge left
// unset does not keep the others from being filled.
void applyTo(const eng::Ref<eng::Object>& gauge, float value) {
    if (auto* applier = gauge ? gauge->GetComponent<HouseSpecsApplier>() : nullptr) applier->ApplyCurrentValues(value);
}

}  // namespace

void HouseDetailsAttributesLogic::OnEnable() { ApplySpecsValue(); }

void HouseDetailsAttributesLogic::BuyHouseButton() {
    if (auto* entry = currentHouseObjectHolder.get()) entry->BuyHouseButton();
}

// Sets targets only; each applier then moves its bar in its own Update over the following frames.
void HouseDetailsAttributesLogic::ApplySpecsValue() {
    applyTo(paint, D_paintValue);
    applyTo(flooring, D_flooringValue);
    applyTo(bathroom, D_bathroomValue);
    applyTo(kitchen, D_kitchenValue);
    applyTo(roof, D_roofValue);
    applyTo(curb, D_curbValue);
}

// Clears the numbers alone. The gauges go on showing what they were last given until they are
// disabled.
void HouseDetailsAttributesLogic::ResetValues() {
    D_paintValue = D_flooringValue = D_bathroomValue = D_kitchenValue = D_roofValue = D_curbValue = 0;
}

void HouseDetailsAttributesLogic::describe(eng::Describe<HouseDetailsAttributesLogic>& d) {
    using H = HouseDetailsAttributesLogic;
    d.field("D_houseImage", &H::D_houseImage);
    d.field("D_housePrice", &H::D_housePrice);
    d.field("D_houseStyleOneStory", &H::D_houseStyleOneStory);
    d.field("D_houseStyleTwoStories", &H::D_houseStyleTwoStories);
    d.field("D_bedroomsCount", &H::D_bedroomsCount);
    // A text label, not to be mixed up with D_bathroomValue, the number behind the bathroom gauge.
    d.field("D_BathroomsCount", &H::D_BathroomsCount);
    d.field("D_houseSpace", &H::D_houseSpace);
    d.field("D_houseAddress", &H::D_houseAddress);
    d.field("D_foreclosureBanner", &H::D_foreclosureBanner);
    d.field("D_shortsaleBanner", &H::D_shortsaleBanner);
    d.field("D_paintValue", &H::D_paintValue);
    d.field("D_flooringValue", &H::D_flooringValue);
    d.field("D_bathroomValue", &H::D_bathroomValue);
    d.field("D_kitchenValue", &H::D_kitchenValue);
    d.field("D_roofValue", &H::D_roofValue);
    d.field("D_curbValue", &H::D_curbValue);
    d.field("paint", &H::paint);
    d.field("flooring", &H::flooring);
    d.field("bathroom", &H::bathroom);
    d.field("kitchen", &H::kitchen);
    d.field("roof", &H::roof);
    d.field("curb", &H::curb);
    d.field("D_price", &H::D_price);
    d.field("D_houseID", &H::D_houseID);
    d.field("currentHouseObjectHolder", &H::currentHouseObjectHolder);
    d.method("BuyHouseButton", &H::BuyHouseButton);
    d.method("ApplySpecsValue", &H::ApplySpecsValue);
    d.method("ResetValues", &H::ResetValues);
}

ENG_COMPONENT(HouseDetailsAttributesLogic);

}  // namespace game
