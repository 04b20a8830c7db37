#include "game/sales/offer_attributes_logic.hpp"

#include "game/renovation/current_active_houses.hpp"
#include "game/sales/open_house_logic.hpp"

namespace game {

void OfferAttributesLogic::FillOfferValues(std::string _houseId, eng::Picture _buyerImage, int32_t _offerPrice,
                                           SharedRequestMap _buyerFixesUpgradesDic, int32_t _housIndex,
                                           std::string _buyerImageName, std::string _request1, std::string _request2,
                                           std::string _request3, std::string _request4) {
    houseIndex = _housIndex;
    houseId = std::move(_houseId);
    // Cards only show the current house.
    auto* panel = CurrentActiveHouses::Instance();
    if (panel && _housIndex != panel->currentHouseIndex) return;
    _realOfferPrice = _offerPrice;
    requestTexts = {std::move(_request1), std::move(_request2), std::move(_request3), std::move(_request4)};
    BuyerFixesUpgradesDic = _buyerFixesUpgradesDic;
    buyerImageName = std::move(_buyerImageName);
    // The picture is found by name, so a restored house shows its buyers again.
    buyerPicture = eng::Picture();
    if (auto* oh = OpenHouseLogic::Instance())
        for (auto& p : oh->BuyersImages)
            if (p.name == buyerImageName) buyerPicture = p;
}

void OfferAttributesLogic::UpdateChangedValues(int32_t _houseIndex) {}

void OfferAttributesLogic::describe(eng::Describe<OfferAttributesLogic>& d) {
    d.field("_realOfferPrice", &OfferAttributesLogic::_realOfferPrice);
    d.field("BuyerFixesUpgradesDic", &OfferAttributesLogic::BuyerFixesUpgradesDic);
    d.field("houseId", &OfferAttributesLogic::houseId);
    d.field("houseIndex", &OfferAttributesLogic::houseIndex);
    d.field("buyerImageName", &OfferAttributesLogic::buyerImageName);
    d.method("UpdateChangedValues", &OfferAttributesLogic::UpdateChangedValues);
}

ENG_COMPONENT(OfferAttributesLogic);

}  // namespace game
