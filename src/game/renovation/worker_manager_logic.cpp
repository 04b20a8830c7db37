/*
 * Prices one hire card for the current house and carries the hire through: cash for a crew, gems
 * for a manager. OnEnable stores the price that Purchase later tests and charges, so it has to run
 * first, with a house panel present. Purchase checks the head count and picks a hire method, which
 * asks the backend to subtract the sum and updates wallet, badge and panel without waiting for the
 * reply. The card shares `localW` on the WorkerHighlightHandler with the crew suggestion: hireCrew
 * reads it to pick the next screen, and a completed or failed hire resets it.
 */
#include "game/renovation/worker_manager_logic.hpp"

#include <cstdlib>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/common/currency.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/crew_prices.hpp"
#include "game/renovation/crew_suggestion_popup.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/house_workshop_logic.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/worker_highlight_handler.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

namespace {

// The spec the workshop names for the crew the suggestion pointed at; none for the handyman,
// who covers three.
const char* specOfSuggestion(Workers w) {
    // These strings have to match the `name` entries of kWorkshopSpecs, space in "Curb Appeal"
    // included. A null result tells hireCrew to open the workshop screen instead of one spec.
    switch (w) {
        case Workers::paintingCrew: return "Paint";
        case Workers::floorLayers: return "Flooring";
        case Workers::bathroomSpecialist: return "Bathroom";
        case Workers::kitchenSpecialist: return "Kitchen";
        case Workers::roofers: return "Roof";
        case Workers::landscaraper: return "Curb Appeal";
        default: return nullptr;
    }
}

}  // namespace

void WorkerManagerLogic::OnEnable() {
    auto* panel = CurrentActiveHouses::Instance();
    if (!panel) return;
    eng::SetActiveSelf(hiredBadge.get(), panel->IsWorkerManagerActive(wm));
    // Worked out again on each enable, since space and buyer requests belong to the house now
    // open. Without a panel the method has already returned and the old price stands.
    price = HirePrice(wm, panel->space, HireSurchargeApplies(wm, panel->BuyerRequests));
    if (priceText) priceText->text = eng::formatN0(price);
}

// Looked up on each call; null when the screen is unset or lacks the component, so callers test
// it.
WorkerHighlightHandler* WorkerManagerLogic::highlights() const {
    return renovationScreen ? renovationScreen->GetComponent<WorkerHighlightHandler>() : nullptr;
}

void WorkerManagerLogic::closeScreen() {
    eng::Object* screen = renovationScreen.get();
    if (!screen) return;
    // ClosingScript gets to run its own close where the screen has one; plain deactivation is the
    // fallback.
    if (auto* closer = screen->GetComponent<ClosingScript>()) closer->ClosePopup();
    else screen->SetActive(false);
}

void WorkerManagerLogic::CloseRenovationScreenDelayed() { closeScreen(); }

bool WorkerManagerLogic::IsEligibleToHire() {
    HUDManager* hud = HUDManager::Instance();
    // With 8 icons on the strip the hire goes on; with 9 it is refused. A missing HUD does not
    // block hiring.
    if (!hud || hud->GetActiveHUDElementsCount() < kMostPeople) return true;
    // The check has a visible side effect: a refusal opens the suggestion popup with its
    // head-count message. The result is false even when that popup is unset.
    if (auto* popup = crewSuggestionPopup.get()) {
        popup->object().SetActive(true);
        popup->OnlyNPeopleToHire();
    }
    return false;
}

void WorkerManagerLogic::Purchase() {
    if (!IsEligibleToHire()) return;
    if (IsManagerKind(wm)) hireManager();
    else hireCrew();
}

void WorkerManagerLogic::hireCrew() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!wallet || !panel) return;
    // Exactly enough is accepted: a price of 500 against 500 cash passes and leaves 0. Refusal
    // comes before anything is charged or marked as hired.
    if (wallet->cash < price) {
        eng::SetActiveSelf(noMoneyPopup.get(), true);
        closeScreen();
        return;
    }
    eng::SetActiveSelf(loading.get(), true);
    // The failure callback can run after this call has ended, so it captures a Ref and tests it
    // before touching the card.
    eng::Ref<WorkerManagerLogic> self(this);
    if (auto* gateway = PlayfabManager::Instance())
        gateway->SubtractUserCurrency(price, kCashCode, [](const eng::Json&) {},
                                      [self](const plat::BackendError& e) {
                                          eng::Log::error("PurchaseFailed error: " + PlayfabManager::ErrorText(e));
                                          if (self) self->PurchaseFailed();
                                      });
    // The hire holds at once; a refusal later only reports itself.
    WorkerHighlightHandler* h = highlights();
    if (h) h->DisableAllHighLights();
    eng::SetActiveSelf(loading.get(), false);
    wallet->ChangeVirtualCurrency(CurrencyType::cash, wallet->cash - price);
    panel->UpdateSpentNumber(std::abs(price));
    eng::SetActiveSelf(hiredBadge.get(), true);
    panel->UpdateWorkerManagers(wm);

    // Back to the job the suggestion was about, which may not be this crew's.
    const Workers suggested = h ? h->localW : Workers::none;
    // With roofers suggested, hiring the painting crew still leads to "Roof". No suggestion, or a
    // handyman, gives null and opens the general workshop screen.
    if (const char* spec = specOfSuggestion(suggested)) {
        if (auto* workshop = panel->houseWorkShopLogicScript.get()) workshop->FixUpgradeButton(spec);
    } else {
        eng::SetActiveSelf(workshopScreen.get(), true);
    }
    after(kCloseDelay, [this] { CloseRenovationScreenDelayed(); }, "CloseRenovationScreenDelayed");
    // Cleared only after the suggestion has been read above; otherwise the next crew hire would
    // follow it up again.
    if (h) h->localW = Workers::none;
}

void WorkerManagerLogic::hireManager() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!wallet || !panel) return;
    eng::Log::debug("Pucrhase");
    // Same test as for cash in hireCrew, but against gems. A manager's cost is not added to the
    // house's spent number.
    if (wallet->gems < price) {
        eng::Log::debug("Pucrhase no gems");
        eng::SetActiveSelf(noGemsPopup.get(), true);
        closeScreen();
        return;
    }
    eng::Ref<WorkerManagerLogic> self(this);
    if (auto* gateway = PlayfabManager::Instance())
        gateway->SubtractUserCurrency(price, kGemsCode, [](const eng::Json&) {},
                                      [self](const plat::BackendError& e) {
                                          eng::Log::error("PurchaseFailed error: " + PlayfabManager::ErrorText(e));
                                          if (self) self->PurchaseFailed();
                                      });
    eng::SetActiveSelf(loading.get(), false);
    // Lowered locally at once, as in hireCrew, not when the backend answers.
    wallet->ChangeVirtualCurrency(CurrencyType::gems, wallet->gems - price);
    eng::SetActiveSelf(hiredBadge.get(), true);
    panel->UpdateWorkerManagers(wm);
    after(kCloseDelay, [this] { CloseRenovationScreenDelayed(); }, "CloseRenovationScreenDelayed");

    // A manager hire drops the pending suggestion without following it up.
    if (WorkerHighlightHandler* h = highlights()) h->localW = Workers::none;
    // The first manager ever hired leaves the workshop closed, for the tutorial that follows.
    if (eng::Prefs::GetInt("managersTutClose", 0) != 0) eng::SetActiveSelf(workshopScreen.get(), true);
    else eng::Prefs::SetInt("managersTutClose", 1);
}

// Runs from the backend's error callback of either hire, possibly after the screen has begun to
// close. It reports the error and leaves wallet and hire as they are.
void WorkerManagerLogic::PurchaseFailed() {
    if (WorkerHighlightHandler* h = highlights()) h->localW = Workers::none;
    eng::SetActiveSelf(loading.get(), false);
    eng::SetActiveSelf(errorPopup.get(), true);
    closeScreen();
}

// The quoted names are separate from the C++ ones: renaming a member does not rename its entry
// here.
void WorkerManagerLogic::describe(eng::Describe<WorkerManagerLogic>& d) {
    using W = WorkerManagerLogic;
    d.field("wm", &W::wm);
    d.field("price", &W::price);
    d.field("priceText", &W::priceText);
    d.field("hiredBadge", &W::hiredBadge);
    d.field("loading", &W::loading);
    d.field("noMoneyPopup", &W::noMoneyPopup);
    d.field("noGemsPopup", &W::noGemsPopup);
    d.field("errorPopup", &W::errorPopup);
    d.field("renovationScreen", &W::renovationScreen);
    d.field("workshopScreen", &W::workshopScreen);
    d.field("crewSuggestionPopup", &W::crewSuggestionPopup);
    d.method("Purchase", &W::Purchase);
    d.method("IsEligibleToHire", &W::IsEligibleToHire);
    d.method("PurchaseFailed", &W::PurchaseFailed);
    d.method("CloseRenovationScreenDelayed", &W::CloseRenovationScreenDelayed);
}

ENG_COMPONENT(WorkerManagerLogic);

}  // namespace game
