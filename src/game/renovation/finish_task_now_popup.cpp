/*
 * Sells the immediate end of one running job for gems. A purchase checks the job, then the gem
 * balance, asks the backend to take the price and tells the icon at once that it succeeded; a
 * backend refusal reaches the icon afterwards as a failure. ReferenceObject and price must be set
 * before the button is pressed.
 */
#include "game/renovation/finish_task_now_popup.hpp"

#include "engine/log.hpp"
#include "game/common/currency.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/wroker_manager_hud.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

void FinishTaskNowPopup::PurchaseButton() {
    // The job may have run out while the offer was open: nothing is left to sell.
    eng::Ref<WrokerManagerHUD> icon = ReferenceObject;
    if (!icon || icon->StopTimer) {
        Close();
        return;
    }
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // A missing wallet counts as too few gems; a balance equal to the price is enough.
    if (!wallet || wallet->gems < price) {
        eng::SetActiveSelf(noMoreGemsPopup.get(), true);
        return;
    }
    if (auto* gateway = PlayfabManager::Instance())
        gateway->SubtractUserCurrency(
            price, kGemsCode, [](const eng::Json&) {},
            [icon](const plat::BackendError& e) {
                eng::Log::error("PurchaseFinishTaskFailed error: " + PlayfabManager::ErrorText(e));
                // The callback has its own copy of the reference and tests it, since the icon may
                // be gone when the refusal arrives.
                if (icon) icon->PurchaseFinishTaskFailed();
            });
    // The job ends now; the backend's answer comes later.
    icon->PurchaseFinishTaskSuccess(price);
}

void FinishTaskNowPopup::Close() {
    if (auto* closer = object().GetComponent<ClosingScript>()) closer->ClosePopup();
    else object().SetActive(false);
}

void FinishTaskNowPopup::describe(eng::Describe<FinishTaskNowPopup>& d) {
    d.field("price", &FinishTaskNowPopup::price);
    d.field("ReferenceObject", &FinishTaskNowPopup::ReferenceObject);
    d.field("loading", &FinishTaskNowPopup::loading);
    d.field("noMoreGemsPopup", &FinishTaskNowPopup::noMoreGemsPopup);
    d.method("PurchaseButton", &FinishTaskNowPopup::PurchaseButton);
}

ENG_COMPONENT(FinishTaskNowPopup);

}  // namespace game
