#include "game/sales/offer_attributes_logic.hpp"

#include "engine/prefs.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "engine/format.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flip/house_services.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/workshop_specs.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/ui/sounds_controller.hpp"
#include "game/sales/open_house_logic.hpp"

namespace game {

namespace svc = house_services;

namespace {
// The request a label's text stands for: the map keeps its keys sorted, the labels keep
// the order the requests were drawn in.
bool requestOfText(const std::string& text, BuyerRequest& out) {
    static const std::pair<const char*, BuyerRequest> kWords[] = {
        {"Paint", BuyerRequest::fixPaint},     {"Floor", BuyerRequest::fixFlooring},
        {"Bathroom", BuyerRequest::fixBathroom}, {"Kitchen", BuyerRequest::fixKitchen},
        {"Roof", BuyerRequest::fixRoof},       {"Curb", BuyerRequest::fixCurb},
    };
    for (const auto& [word, request] : kWords)
        if (text.rfind(std::string("- ") + word, 0) == 0) {
            out = request;
            return true;
        }
    return false;
}
}  // namespace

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
    drawPrice();
    requestTexts = {std::move(_request1), std::move(_request2), std::move(_request3), std::move(_request4)};
    eng::Text* labels[4] = {request1.get(), request2.get(), request3.get(), request4.get()};
    for (int i = 0; i < 4; ++i) svc::SetText(labels[i], requestTexts[i]);
    BuyerFixesUpgradesDic = _buyerFixesUpgradesDic;
    buyerImageName = std::move(_buyerImageName);
    // The picture is found by name, so a restored house shows its buyers again.
    buyerPicture = eng::Picture();
    if (auto* oh = OpenHouseLogic::Instance())
        for (auto& p : oh->BuyersImages)
            if (p.name == buyerImageName) buyerPicture = p;
    svc::SetPicture(buyerImage.get(), buyerPicture);
    colourRequests();
}

void OfferAttributesLogic::UpdateChangedValues(int32_t) {
    drawPrice();
    colourRequests();
    if (auto* oh = OpenHouseLogic::Instance()) oh->UpdateOfferHUD();
}

void OfferAttributesLogic::drawPrice() { svc::SetText(offerPriceText.get(), eng::formatN0(_realOfferPrice)); }

void OfferAttributesLogic::colourRequests() {
    eng::Text* labels[4] = {request1.get(), request2.get(), request3.get(), request4.get()};
    for (int i = 0; i < 4; ++i) {
        BuyerRequest request;
        if (!requestOfText(requestTexts[i], request)) continue;
        auto it = BuyerFixesUpgradesDic->find(request);
        if (it == BuyerFixesUpgradesDic->end()) continue;
        svc::SetTextColor(labels[i], it->second ? eng::Color::rgb255(61, 62, 60) : eng::Color::rgb255(91, 182, 55));
    }
}

void OfferAttributesLogic::Cleanup() {
    if (auto* notes = LocalNotificationManager::Instance()) {
        for (const auto& spec : kWorkshopSpecs) {
            notes->CancelNotification(spec.fixDone);
            notes->CancelNotification(spec.upgradeDone);
        }
        for (const char* text : {"You have a new offer!", "The value of your house went up!",
                                 "Time is up! come back and accept an offer."})
            notes->CancelNotification(text);
    }
    auto* panel = CurrentActiveHouses::Instance();
    if (HouseBaseValueHolder* r = panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr) {
        r->bathroomPause = r->flooringPause = r->kitchenPause = r->WorkshopExteriorPause = true;
        r->startPaintTimer = r->startFlooringTimer = r->startBathroomTimer = false;
        r->startKitchenTimer = r->startRoofTimer = r->startCurbTimer = false;
        r->paintTimer = r->flooringTimer = r->bathroomTimer = r->kitchenTimer = r->roofTimer = r->curbTimer = 0;
    }
    if (auto* gc = GameController::Instance()) {
        if (gc->isRaining || gc->isBathroomDelay || gc->isKitchenDelay || gc->isFlooringDelay) {
            eng::Prefs::SetInt("delay", 0);
            eng::Prefs::SetFloat("rainTimer", -1);
            gc->DeactivateRain();
        }
        if (gc->isFallingLeaves) gc->DeactivateFallingLeaves();
    }
    if (auto* sounds = SoundsController::Instance()) sounds->ConstructionStop();
    eng::SetActiveSelf(miniLoading.get(), false);
    if (auto* hud = HUDManager::Instance()) {
        if (hud->IsThereAnyPersonalTasks() && panel) panel->isPersonalTaskActive = false;
        hud->CleanCurrentHouseHUD();
    }
}

void OfferAttributesLogic::describe(eng::Describe<OfferAttributesLogic>& d) {
    d.field("_realOfferPrice", &OfferAttributesLogic::_realOfferPrice);
    d.field("BuyerFixesUpgradesDic", &OfferAttributesLogic::BuyerFixesUpgradesDic);
    d.field("houseId", &OfferAttributesLogic::houseId);
    d.field("houseIndex", &OfferAttributesLogic::houseIndex);
    d.field("buyerImageName", &OfferAttributesLogic::buyerImageName);
    d.field("miniLoading", &OfferAttributesLogic::miniLoading);
    d.field("isTemplate", &OfferAttributesLogic::isTemplate);
    d.field("buyerImage", &OfferAttributesLogic::buyerImage);
    d.field("offerPriceText", &OfferAttributesLogic::offerPriceText);
    d.field("request1", &OfferAttributesLogic::request1);
    d.field("request2", &OfferAttributesLogic::request2);
    d.field("request3", &OfferAttributesLogic::request3);
    d.field("request4", &OfferAttributesLogic::request4);
    d.method("UpdateChangedValues", &OfferAttributesLogic::UpdateChangedValues);
    d.method("Cleanup", &OfferAttributesLogic::Cleanup);
}

ENG_COMPONENT(OfferAttributesLogic);

}  // namespace game
