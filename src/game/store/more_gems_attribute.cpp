/*
 * Sells one gem pack for real money and shows how the purchase went. Purchase hands this object to
 * the purchase manager, which later calls IAPSuccess or IAPFailed on it. IAPSuccess then claims
 * the gems with the receipt, and the wallet changes only when the backend replies.
 */
#include "game/store/more_gems_attribute.hpp"

#include "engine/time.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/store/iap_manager.hpp"
#include "game/store/purchase_credits.hpp"
#include "platform/analytics/analytics.hpp"

namespace game {

// The return type names the class, but inside the body the field IAPManager hides it, so game:: is
// needed there.
IAPManager* MoreGemsAttribute::manager() const {
    if (IAPManager) {
        if (auto* m = IAPManager->GetComponent<game::IAPManager>()) return m;
    }
    return game::IAPManager::Instance();
}

void MoreGemsAttribute::Purchase() {
    game::IAPManager* m = manager();
    if (!m) return;
    // Shown before the call, so an answer that arrives during it can still take the sign down.
    eng::SetActiveSelf(miniLoading.get(), true);
    m->BuyConsumable(packID, &object());
    // Refused before it reached the store: nothing will answer, so nothing is waited for.
    if (!m->IsPurchasing()) eng::SetActiveSelf(miniLoading.get(), false);
}

void MoreGemsAttribute::IAPSuccess() {
    game::IAPManager* m = manager();
    // Reported before the gems are claimed, so the sale is counted whether or not the credit
    // succeeds.
    if (auto* analytics = world().service<plat::Analytics>())
        analytics->purchase("USD", USDPrice, "Gems Pack", packID, eng::Time::nowUtc());
    eng::Ref<MoreGemsAttribute> self(this);
    // Shared by both ways to fail: no purchase to credit, called directly with a made-up error,
    // and a credit that the backend turns down.
    auto failed = [self](const plat::BackendError&) {
        if (!self) return;
        eng::SetActiveSelf(self->miniLoading.get(), false);
        eng::SetActiveSelf(self->errorPopup.get(), true);
        eng::SetActiveSelf(self->AddGemsScreenScreen.get(), false);
        if (auto* mm = self->manager()) mm->buyingPromo = false;
    };
    if (!m || !m->CurrentPurchase()) return failed(plat::BackendError{0, "no purchase to credit"});
    // The receipt holds the promotional gems or this pack's, whichever was bought.
    PurchaseCredits::Get(world()).Credit(
        m->CurrentPurchase()->receipt, kGemsCode,
        [self](const eng::Json& reply) {
            if (!self) return;
            eng::SetActiveSelf(self->miniLoading.get(), false);
            eng::SetActiveSelf(self->AddGemsScreenScreen.get(), false);
            // Balance is the new total, so it replaces the gems instead of being added: 100 gems
            // and a Balance of 600 give 600. Without the field the present number stays.
            if (auto* wallet = PlayerDataWarehouse::Instance())
                wallet->ChangeVirtualCurrency(CurrencyType::gems, reply.value("Balance", wallet->gems));
            eng::SetActiveSelf(self->successPopup.get(), true);
            // The manager is looked up again because the scene may have changed before the reply
            // came.
            if (auto* mm = self->manager()) mm->buyingPromo = false;
        },
        failed);
}

// Leaves buyingPromo alone: OnPurchaseFailed calls this for gem packs only, and BuyConsumable
// cleared the flag when the purchase began.
void MoreGemsAttribute::IAPFailed() {
    eng::SetActiveSelf(miniLoading.get(), false);
    eng::SetActiveSelf(errorPopup.get(), true);
    eng::SetActiveSelf(AddGemsScreenScreen.get(), false);
}

void MoreGemsAttribute::describe(eng::Describe<MoreGemsAttribute>& d) {
    d.field("packID", &MoreGemsAttribute::packID);
    d.field("GemsToAdd", &MoreGemsAttribute::GemsToAdd);
    d.field("USDPrice", &MoreGemsAttribute::USDPrice);
    d.field("miniLoading", &MoreGemsAttribute::miniLoading);
    d.field("errorPopup", &MoreGemsAttribute::errorPopup);
    d.field("successPopup", &MoreGemsAttribute::successPopup);
    d.field("AddGemsScreenScreen", &MoreGemsAttribute::AddGemsScreenScreen);
    d.field("IAPManager", &MoreGemsAttribute::IAPManager);
    d.method("Purchase", &MoreGemsAttribute::Purchase);
    d.method("IAPSuccess", &MoreGemsAttribute::IAPSuccess);
    d.method("IAPFailed", &MoreGemsAttribute::IAPFailed);
}

ENG_COMPONENT(MoreGemsAttribute);

}  // namespace game
