/*
 * Sells cash for gems and credits the cash of a promotional purchase. Purchase updates the local
 * wallet right after sending the exchange, while IAPSuccess waits for the backend's reply and
 * takes the amount from it. Both work on the shared PlayerDataWarehouse and use failed to show an
 * error.
 */
#include "game/store/more_cash_logic.hpp"

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/store/iap_manager.hpp"
#include "game/store/purchase_credits.hpp"

namespace game {

// The field IAPManager hides the class of the same name in here, hence the game:: prefix. The
// object set in the field comes first; if it is unset or lacks the component, the running scene's
// manager is used.
game::IAPManager* MoreCashLogic::manager() const {
    if (IAPManager) {
        if (auto* m = IAPManager->GetComponent<game::IAPManager>()) return m;
    }
    return game::IAPManager::Instance();
}

// Leaves only the error on screen, whether the loading sign or the offer was still up.
void MoreCashLogic::failed() {
    eng::SetActiveSelf(miniLoading.get(), false);
    eng::SetActiveSelf(moreCashPopup.get(), false);
    eng::SetActiveSelf(errorPopup.get(), true);
}

void MoreCashLogic::Purchase() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!wallet || !gateway) return;
    // Checked locally before anything is sent. Having exactly the price is enough: at a price of
    // 50, 50 gems go through and 49 open noGemsPopup.
    if (wallet->gems < gems) {
        eng::SetActiveSelf(moreCashPopup.get(), false);
        eng::SetActiveSelf(noGemsPopup.get(), true);
        return;
    }
    eng::SetActiveSelf(miniLoading.get(), true);
    eng::Ref<MoreCashLogic> self(this);
    // Read once, so the request and the wallet changes below use the same numbers.
    const int32_t price = gems, bought = cash;
    // One exchange on the backend: taking the gems and giving the cash in two calls could lose
    // the gems when the second call fails.
    gateway->ExchangeUserCurrency(
        price, kGemsCode, bought, kCashCode,
        [self](const eng::Json&) {
            if (self) eng::SetActiveSelf(self->miniLoading.get(), false);
        },
        [self](const plat::BackendError& e) {
            eng::Log::error("ExchangeUserCurrency Failed error: " + PlayfabManager::ErrorText(e));
            if (self) self->failed();
        });
    // ChangeVirtualCurrency is given the new total, not the difference: 120 gems at a price of 50
    // pass 70.
    wallet->ChangeVirtualCurrency(CurrencyType::gems, wallet->gems - price);
    wallet->ChangeVirtualCurrency(CurrencyType::cash, wallet->cash + bought);
    eng::SetActiveSelf(moreCashPopup.get(), false);
    eng::SetActiveSelf(successPopup.get(), true);
}

void MoreCashLogic::IAPSuccess() {
    game::IAPManager* m = manager();
    // CurrentPurchase is filled by ProcessPurchase; without it there is no receipt to claim the
    // cash with.
    if (!m || !m->CurrentPurchase()) return failed();
    eng::Ref<MoreCashLogic> self(this);
    PurchaseCredits::Get(world()).Credit(
        m->CurrentPurchase()->receipt, kCashCode,
        [self](const eng::Json& reply) {
            if (!self) return;
            eng::SetActiveSelf(self->miniLoading.get(), false);
            eng::Log::debug("CASH CHECK");
            if (auto* wallet = PlayerDataWarehouse::Instance()) {
                // BalanceChange is a difference and is added to the wallet: 200 cash and a change
                // of 50 give 250. A reply without the field counts as 0 and leaves the cash as it
                // is.
                wallet->ChangeVirtualCurrency(CurrencyType::cash, wallet->cash + reply.value("BalanceChange", 0));
                self->UpdateCashText();
            }
        },
        [self](const plat::BackendError&) {
            if (self) self->failed();
        });
}

void MoreCashLogic::UpdateCashText() {
    GameController* gc = GameController::Instance();
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // Skipped when the scene has no game controller, label or wallet.
    if (gc && gc->cashText && wallet) gc->cashText->text = eng::formatN0(wallet->cash);
}

void MoreCashLogic::describe(eng::Describe<MoreCashLogic>& d) {
    d.field("gems", &MoreCashLogic::gems);
    d.field("cash", &MoreCashLogic::cash);
    d.field("moreCashPopup", &MoreCashLogic::moreCashPopup);
    d.field("successPopup", &MoreCashLogic::successPopup);
    d.field("noGemsPopup", &MoreCashLogic::noGemsPopup);
    d.field("errorPopup", &MoreCashLogic::errorPopup);
    d.field("miniLoading", &MoreCashLogic::miniLoading);
    d.field("IAPManager", &MoreCashLogic::IAPManager);
    d.method("Purchase", &MoreCashLogic::Purchase);
    d.method("IAPSuccess", &MoreCashLogic::IAPSuccess);
    d.method("UpdateCashText", &MoreCashLogic::UpdateCashText);
}

ENG_COMPONENT(MoreCashLogic);

}  // namespace game
