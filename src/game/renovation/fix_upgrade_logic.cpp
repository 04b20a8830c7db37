/*
 * Shows the prices of three tiers of work on one spec and sells the chosen one. The workshop hands
 * over the prices and the spec's value before it opens this popup; the purchase then records the
 * tier in the workshop, pays through the game controller and, once paid, has the workshop start
 * the work. The workshop's st must already name the spec, as PostPurchase reads it together with
 * the tier recorded here. A backend refusal comes through a separate callback that brings up the
 * error popup.
 */
#include "game/renovation/fix_upgrade_logic.hpp"

#include <cstdlib>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/house_workshop_logic.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {

void ClosePopupObject(eng::Object* popup) {
    if (!popup) return;
    if (auto* closer = popup->GetComponent<ClosingScript>()) closer->ClosePopup();
    else popup->SetActive(false);
}

void FixUpgradeLogic::CurrentValuesStatus_ButtonsController(float _value, int32_t _standardPrice,
                                                            int32_t _improvedPrice, int32_t _highendPrice) {
    standardPrice = _standardPrice;
    improvedPrice = _improvedPrice;
    high_endPrice = _highendPrice;
    if (auto* t = standardPriceText.get()) t->text = eng::formatN0(standardPrice);
    if (auto* t = improvedPriceText.get()) t->text = eng::formatN0(improvedPrice);
    if (auto* t = highendPriceText.get()) t->text = eng::formatN0(high_endPrice);

    auto* tuning = InGameValuesHolder::Instance();
    InGameValuesHolder defaults;
    const InGameValuesHolder& values = tuning ? *tuning : defaults;
    // A value of 0 or less leaves the three buttons as they were; the prices are already stored
    // and shown by then.
    if (_value <= 0) return;
    // Only the tiers that still take the spec higher are offered.
    const bool standard = _value <= values.houseSpecsDamageMax;
    // Both bounds are inclusive: were they 30 and 60, a value of 30 would offer all three tiers,
    // 45 the upper two and 61 highend alone.
    const bool improved = _value <= values.houseSpecsStandardMax;
    eng::SetActiveSelf(standardButton.get(), standard);
    eng::SetActiveSelf(improvedButton.get(), improved);
    eng::SetActiveSelf(highendButton.get(), true);
}

void FixUpgradeLogic::PurchaseButton(std::string _type) {
    PurchaseType tier = PurchaseType::none;
    int32_t price = 0;
    if (_type == "standard") tier = PurchaseType::standard, price = standardPrice;
    else if (_type == "improved") tier = PurchaseType::improved, price = improvedPrice;
    else if (_type == "highend") tier = PurchaseType::highend, price = high_endPrice;

    HouseWorkshopLogic* workshop = houseWorkshopLogic.get();
    // Set before paying, because PostPurchase runs inside the payment callback and picks the
    // duration and gain from pt.
    if (workshop) workshop->pt = tier;

    GameController* gc = GameController::Instance();
    bool paid = false;
    if (gc) {
        eng::Ref<FixUpgradeLogic> self(this);
        // The success callback borrows locals by reference and paid is read straight after the
        // call, so it has to run before CustomPurchaseMoney returns. The failure callback may come
        // later, so it holds a reference of its own and tests it.
        gc->CustomPurchaseMoney(
            price,
            [&] {
                paid = true;
                if (auto* panel = CurrentActiveHouses::Instance()) panel->UpdateSpentNumber(std::abs(price));
                eng::SetActiveSelf(miniLoading.get(), false);
                if (workshop) workshop->PostPurchase();
                ClosePopupObject(&object());
                if (workshop) ClosePopupObject(&workshop->object());
                tutorialStep();
            },
            [self](const plat::BackendError& e) {
                if (self) self->PurchaseFailed(e);
            });
    }
    // Without the cash the spender has opened the no-money popup.
    if (!paid) ClosePopupObject(&object());
}

// A purchase made with tut_HUD at 0 and the tutorial unfinished moves the tutorial on to GamePlay
// and stores the flag; later purchases, or those of a player already done, only hide the box and
// the arrow.
void FixUpgradeLogic::tutorialStep() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    if (eng::Prefs::GetInt("tut_HUD", 0) != 0 || (wallet && wallet->isTutorialFinished)) {
        eng::SetActiveSelf(instBoxWorkerHUD.get(), false);
        eng::SetActiveSelf(instArrowWorkerHUD.get(), false);
        return;
    }
    if (auto* tut = TutController::Instance()) tut->TutSwitch(TutController::TutType::GamePlay, nullptr);
    eng::Prefs::SetInt("tut_HUD", 1);
    if (wallet) wallet->IsTutorialsFinished();
}

void FixUpgradeLogic::PurchaseSuccess(const eng::Json&) {}

void FixUpgradeLogic::PurchaseFailed(const plat::BackendError& error) {
    eng::Log::error("PurchaseFailed error: " + PlayfabManager::ErrorText(error));
    eng::SetActiveSelf(miniLoading.get(), false);
    eng::SetActiveSelf(errorPopup.get(), true);
    ClosePopupObject(&object());
}

void FixUpgradeLogic::describe(eng::Describe<FixUpgradeLogic>& d) {
    using F = FixUpgradeLogic;
    d.field("standardPrice", &F::standardPrice);
    d.field("improvedPrice", &F::improvedPrice);
    // Registered as high_endPrice after the member here; the workshop registers its own price as
    // highendPrice.
    d.field("high_endPrice", &F::high_endPrice);
    d.field("title", &F::title);
    d.field("standardButton", &F::standardButton);
    d.field("improvedButton", &F::improvedButton);
    d.field("highendButton", &F::highendButton);
    d.field("standardPriceText", &F::standardPriceText);
    d.field("improvedPriceText", &F::improvedPriceText);
    d.field("highendPriceText", &F::highendPriceText);
    d.field("houseWorkshopLogic", &F::houseWorkshopLogic);
    d.field("miniLoading", &F::miniLoading);
    d.field("errorPopup", &F::errorPopup);
    d.field("instBoxWorkerHUD", &F::instBoxWorkerHUD);
    d.field("instArrowWorkerHUD", &F::instArrowWorkerHUD);
    d.method("CurrentValuesStatus_ButtonsController", &F::CurrentValuesStatus_ButtonsController);
    d.method("PurchaseButton", &F::PurchaseButton);
}

ENG_COMPONENT(FixUpgradeLogic);

}  // namespace game
