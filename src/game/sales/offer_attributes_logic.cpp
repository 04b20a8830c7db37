/*
 * Draws one buyer's offer on a card and carries out its acceptance, as a lease or as a sale.
 * FillOfferValues stores the offer, and drawPrice and colourRequests turn the stored values into
 * what is shown, so they can run again when something changes. AcceptOfferButton closes the offers
 * screen and branches: a tenant is settled on the spot, while a sale waits for the backend and
 * completes in ConsumeSuccess. Cleanup serves both ways and stops the house's works, weather and
 * reminders. After a sale the portfolio opens with a delay.
 */
#include "game/sales/offer_attributes_logic.hpp"

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/common/currency.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/flip/house_services.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/workshop_specs.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/offer_hud.hpp"
#include "game/sales/open_house_logic.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/sale_gem_bonus.hpp"
#include "game/services/ads_m.hpp"
#include "game/ui/sounds_controller.hpp"

namespace game {

namespace svc = house_services;

namespace {
// The request a label's text stands for: the map keeps its keys sorted, the labels keep
// the order the requests were drawn in.
bool requestOfText(const std::string& text, BuyerRequest& out) {
    // Only the start of the text is compared, with its leading dash: "- Paint the walls" gives
    // fixPaint, while "Paint" alone matches nothing.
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
    // Here out has not been written, so the caller must not read it.
    return false;
}
}  // namespace

void OfferAttributesLogic::FillOfferValues(std::string _houseId, eng::Picture _buyerImage, int32_t _offerPrice,
                                           SharedRequestMap _buyerFixesUpgradesDic, int32_t _housIndex,
                                           std::string _buyerImageName, std::string _request1, std::string _request2,
                                           std::string _request3, std::string _request4) {
    // Index and id are stored even for a card that is not drawn. The id must be in place before
    // drawPrice, which uses it to tell rent from sale.
    houseIndex = _housIndex;
    houseId = std::move(_houseId);
    // Cards only show the current house.
    auto* panel = CurrentActiveHouses::Instance();
    // Leaves the price, requests and picture of the card as they were. Without a panel there is no
    // current house to compare with, and the card is filled.
    if (panel && _housIndex != panel->currentHouseIndex) return;
    _realOfferPrice = _offerPrice;
    drawPrice();
    requestTexts = {std::move(_request1), std::move(_request2), std::move(_request3), std::move(_request4)};
    eng::Text* labels[4] = {request1.get(), request2.get(), request3.get(), request4.get()};
    for (int i = 0; i < 4; ++i) svc::SetText(labels[i], requestTexts[i]);
    // Set before colourRequests runs at the end, which looks up each of requestTexts in this map.
    BuyerFixesUpgradesDic = _buyerFixesUpgradesDic;
    buyerImageName = std::move(_buyerImageName);
    // The picture is found by name, so a restored house shows its buyers again.
    buyerPicture = eng::Picture();
    // With no image of that name the picture stays empty; if several share the name, the last one
    // is used.
    if (auto* oh = OpenHouseLogic::Instance())
        for (auto& p : oh->BuyersImages)
            if (p.name == buyerImageName) buyerPicture = p;
    svc::SetPicture(buyerImage.get(), buyerPicture);
    colourRequests();
}

// Works from the stored price, texts and map, so it needs no new offer; the argument plays no
// part.
void OfferAttributesLogic::UpdateChangedValues(int32_t) {
    drawPrice();
    colourRequests();
    if (auto* oh = OpenHouseLogic::Instance()) oh->UpdateOfferHUD();
}

void OfferAttributesLogic::drawPrice() {
    // A tenant's offer reads as the rent it stands for.
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    // Without the rental logic the offer is shown as a sale price. For a rental, an offer of
    // 123456 is shown as 679.
    const bool forRent = rentals && rentals->IsThisHouseForRent(houseId);
    svc::SetText(offerPriceText.get(),
                 eng::formatN0(forRent ? PlayerRentHouseLogic::GetRentMoneyFromBasedValue(_realOfferPrice) : _realOfferPrice));
}

void OfferAttributesLogic::colourRequests() {
    eng::Text* labels[4] = {request1.get(), request2.get(), request3.get(), request4.get()};
    for (int i = 0; i < 4; ++i) {
        BuyerRequest request;
        // An empty or unknown text keeps the label's present colour, and so does a request the map
        // does not hold.
        if (!requestOfText(requestTexts[i], request)) continue;
        auto it = BuyerFixesUpgradesDic->find(request);
        if (it == BuyerFixesUpgradesDic->end()) continue;
        // A request mapped to true is drawn dark grey, one mapped to false green.
        svc::SetTextColor(labels[i], it->second ? eng::Color::rgb255(61, 62, 60) : eng::Color::rgb255(91, 182, 55));
    }
}

// Each part has its own null check, so a missing manager or house does not keep the rest from
// being cleared.
void OfferAttributesLogic::Cleanup() {
    if (auto* notes = LocalNotificationManager::Instance()) {
        // Reminders are cancelled by their text, so these texts must stay equal to the ones they
        // were created with.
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
        // The pauses are set while the start flags and timers are cleared, so no work on this
        // house is left counting.
        r->bathroomPause = r->flooringPause = r->kitchenPause = r->WorkshopExteriorPause = true;
        r->startPaintTimer = r->startFlooringTimer = r->startBathroomTimer = false;
        r->startKitchenTimer = r->startRoofTimer = r->startCurbTimer = false;
        r->paintTimer = r->flooringTimer = r->bathroomTimer = r->kitchenTimer = r->roofTimer = r->curbTimer = 0;
    }
    if (auto* gc = GameController::Instance()) {
        // A delay of one of the works is enough to get here, even when it is not raining; the
        // stored delay and rain timer are then reset along with the rain.
        if (gc->isRaining || gc->isBathroomDelay || gc->isKitchenDelay || gc->isFlooringDelay) {
            eng::Prefs::SetInt("delay", 0);
            eng::Prefs::SetFloat("rainTimer", -1);
            gc->DeactivateRain();
        }
        if (gc->isFallingLeaves) gc->DeactivateFallingLeaves();
    }
    if (auto* sounds = SoundsController::Instance()) sounds->ConstructionStop();
    // Takes away the loading sign that acceptSale puts up.
    eng::SetActiveSelf(miniLoading.get(), false);
    if (auto* hud = HUDManager::Instance()) {
        if (hud->IsThereAnyPersonalTasks() && panel) panel->isPersonalTaskActive = false;
        hud->CleanCurrentHouseHUD();
    }
}

void OfferAttributesLogic::Start() {
    // Without a linked screen the reference keeps its value, and AcceptOfferButton falls back to
    // the shared instance.
    if (openHouseScreen) openHouseLogicScript = eng::Ref<OpenHouseLogic>(openHouseScreen->GetComponent<OpenHouseLogic>());
}

void OfferAttributesLogic::AcceptOfferButton() {
    GameController* gc = GameController::Instance();
    if (gc) gc->canContinueTut = false;
    OpenHouseLogic* openHouse = openHouseLogicScript ? openHouseLogicScript.get() : OpenHouseLogic::Instance();
    // Shown again before the screen is hidden, so the next opening has its close button.
    if (openHouse) eng::SetActiveSelf(openHouse->closeButton.get(), true);
    // Prefers the linked screen, then the object the logic itself sits on.
    eng::SetActiveSelf(openHouseScreen ? openHouseScreen.get() : openHouse ? &openHouse->object() : nullptr, false);
    if (auto* banner = OfferHUD::Instance()) banner->CloseButton();
    if (auto* sounds = SoundsController::Instance()) sounds->AcceptOffer();

    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    // The purpose chosen for the house decides here; _realOfferPrice holds the full offer in both
    // cases.
    if (rentals && rentals->IsThisHouseForRent(houseId)) {
        acceptTenant(*rentals, openHouse);
        return;
    }
    acceptSale();
}

void OfferAttributesLogic::acceptTenant(PlayerRentHouseLogic& rentals, OpenHouseLogic* openHouse) {
    // The buyer becomes the tenant at the rent the offer stands for; no price is paid.
    eng::Log::debug("This house is for rent");
    // Stores the monthly rent, worked out by the same function as the price on the card, so the
    // lease matches what the player accepted.
    rentals.SetRentInfo(houseId, PlayerRentHouseLogic::GetRentMoneyFromBasedValue(_realOfferPrice));
    if (openHouse) openHouse->ClearOffers(false);
    eng::SetActiveSelf(objectIncomeProperty.get(), true);
    auto* panel = CurrentActiveHouses::Instance();
    if (HouseBaseValueHolder* r = panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr)
        r->startMainTimer = false;
    // Runs at once, since no backend answer is awaited on this path.
    Cleanup();
}

void OfferAttributesLogic::acceptSale() {
    eng::Log::debug("This house is not for rent");
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // Read before the wallet is changed below, because this amount is also what gets stored for
    // the rollback.
    const int32_t cashBefore = wallet ? wallet->cash : 0;
    if (PlayfabManager* gateway = PlayfabManager::Instance()) {
        // The answer may come after this card is gone, so the callbacks hold a reference they can
        // test instead of a bare this.
        eng::Ref<OfferAttributesLogic> self(this);
        gateway->AddUserCurrency(
            _realOfferPrice, kCashCode,
            [self](const eng::Json& result) {
                if (self) self->AcceptSuccessfull(result);
            },
            [self](const plat::BackendError& error) {
                if (self) self->AcceptFailed(error);
            });
    }
    // Nothing else is touched until the backend answers: the sale completes on the house shown.
    eng::SetActiveSelf(miniLoading.get(), true);
    // The credit is in flight until the sale completes; the wallet rolls it back at the next
    // start if the app ends first.
    eng::Prefs::SetInt("OfferComplete", 0);
    // Cash before the sale and the offer are kept apart, so the credit can be told from the old
    // balance: 1000 and 5000 are stored while the wallet goes to 6000.
    eng::Prefs::SetInt("CurrentCash", cashBefore);
    eng::Prefs::SetInt("CurrentOffer", _realOfferPrice);
    // The wallet shows the money right away, ahead of the backend's answer.
    if (wallet) wallet->ChangeVirtualCurrency(CurrencyType::cash, cashBefore + _realOfferPrice);
}

void OfferAttributesLogic::AcceptSuccessfull(const eng::Json& result) { ConsumeSuccess(result); }

// The house stays and no transaction is recorded on this path; both happen only in ConsumeSuccess.
void OfferAttributesLogic::AcceptFailed(const plat::BackendError&) {
    eng::SetActiveSelf(miniLoading.get(), false);
    eng::SetActiveSelf(errorPopup.get(), true);
}

void OfferAttributesLogic::ConsumeSuccess(const eng::Json&) {
    // Comes before the panel check, so the loading sign goes away even when there is no panel.
    Cleanup();
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel) return;
    // These values are copied before RemoveHouse is called below, as they describe the house that
    // is about to go.
    const int32_t spent = panel->houseSpent;
    const int32_t bought = panel->housePrice;
    const std::string soldHouseID = panel->houseID;
    // houseSpent includes the purchase: with 120000 spent and 100000 paid for the house, 20000 is
    // recorded as the further cost.
    if (PortfolioLogic* sales = portfolio())
        sales->AddTransaction(panel->houseAddress, bought, spent - bought, _realOfferPrice, true);

    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // May be null, which counts as no extra time. It is read before the house is removed.
    const HouseBaseValueHolder* record = panel->currentHouseBaseValueHolderScript.get();
    const int32_t gems =
        SaleGemBonus(_realOfferPrice, spent, wallet ? wallet->level : 0, record && record->isExtraTimeAdded);
    // A bonus below 1 sends no request and shows no popup.
    if (gems >= 1) {
        svc::SetText(extraGemsValueText.get(), eng::formatN0(gems));
        if (PlayfabManager* gateway = PlayfabManager::Instance()) {
            eng::Ref<OfferAttributesLogic> self(this);
            gateway->AddUserCurrency(
                gems, kGemsCode,
                [self](const eng::Json& result) {
                    if (self) self->AddExtraGemsSuccess(result);
                },
                [self](const plat::BackendError& error) {
                    if (self) self->AddExtraGemsFailed(error);
                });
        }
        // Added at once for display; AddExtraGemsSuccess later puts the backend's balance in its
        // place.
        if (wallet) wallet->ChangeVirtualCurrency(CurrencyType::gems, wallet->gems + gems);
        eng::SetActiveSelf(extraGemsPopup.get(), true);
    }

    if (GameController* gc = GameController::Instance()) gc->RemoveHouse(soldHouseID, _realOfferPrice);
    // Written only after the transaction is recorded and the house removed. Until then the value 0
    // marks the credit as unfinished, and the wallet would take it back at the next start.
    eng::Prefs::SetInt("OfferComplete", 1);
    if (AdsM* ads = AdsM::Instance()) ads->RequestInterstitial();
    OpenPortfolioWithDelay();
}

void OfferAttributesLogic::ConsumeFailed(const plat::BackendError&) { eng::SetActiveSelf(miniLoading.get(), false); }

void OfferAttributesLogic::OpenPortfolioWithDelay() {
    if (GameController* gc = GameController::Instance()) gc->CheckAppStoreRating();
    // Drops an opening that is still pending under this name, so repeated calls lead to one
    // opening, timed from the last call.
    cancel("OpenPortfolioDelayed");
    after(kPortfolioDelay, [this] { OpenPortfolioDelayed(); }, "OpenPortfolioDelayed");
}

void OfferAttributesLogic::OpenPortfolioDelayed() {
    if (GameController* gc = GameController::Instance()) gc->CheckIfPlayerIsBroke();
    PortfolioLogic* sales = portfolio();
    // Set before the screen is activated, so the flag is already there when the portfolio comes
    // up.
    if (sales) sales->needToOpenHouseListing = true;
    eng::SetActiveSelf(portfolioScreen ? portfolioScreen.get() : sales ? &sales->object() : nullptr, true);
}

PortfolioLogic* OfferAttributesLogic::portfolio() const {
    // The screen may never have been shown, so its portfolio may not have woken yet.
    PortfolioLogic* found = portfolioScreen ? portfolioScreen->GetComponent<PortfolioLogic>() : nullptr;
    return found ? found : PortfolioLogic::Instance();
}

void OfferAttributesLogic::AddExtraGemsSuccess(const eng::Json& result) {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // Only a whole-number balance is taken over; with any other answer the wallet keeps the sum
    // set in ConsumeSuccess.
    if (wallet && result.is_object() && result.contains("Balance") && result["Balance"].is_number_integer())
        wallet->ChangeVirtualCurrency(CurrencyType::gems, result["Balance"].get<int32_t>());
}

void OfferAttributesLogic::AddExtraGemsFailed(const plat::BackendError&) {}

void OfferAttributesLogic::UpdateStatistics(const eng::Json&) {}

// Empties the requests and the buyer, but leaves the price, house id and index as they are.
void OfferAttributesLogic::ResetValues() {
    eng::Log::error("Really reset values?");
    requestTexts = {};
    eng::Text* labels[4] = {request1.get(), request2.get(), request3.get(), request4.get()};
    for (eng::Text* label : labels) svc::SetText(label, "");
    // The map is emptied in place and not dropped, so colourRequests still has one to search.
    BuyerFixesUpgradesDic->clear();
    buyerPicture = eng::Picture();
    svc::SetPicture(buyerImage.get(), buyerPicture);
    buyerImageName.clear();
}

// buyerImageName is listed and buyerPicture is not, since FillOfferValues finds the picture again
// from the name.
void OfferAttributesLogic::describe(eng::Describe<OfferAttributesLogic>& d) {
    d.field("_realOfferPrice", &OfferAttributesLogic::_realOfferPrice);
    d.field("BuyerFixesUpgradesDic", &OfferAttributesLogic::BuyerFixesUpgradesDic);
    d.field("houseId", &OfferAttributesLogic::houseId);
    d.field("houseIndex", &OfferAttributesLogic::houseIndex);
    d.field("buyerImageName", &OfferAttributesLogic::buyerImageName);
    d.field("isTemplate", &OfferAttributesLogic::isTemplate);
    d.field("openHouseScreen", &OfferAttributesLogic::openHouseScreen);
    d.field("openHouseLogicScript", &OfferAttributesLogic::openHouseLogicScript);
    d.field("miniLoading", &OfferAttributesLogic::miniLoading);
    d.field("errorPopup", &OfferAttributesLogic::errorPopup);
    d.field("portfolioScreen", &OfferAttributesLogic::portfolioScreen);
    d.field("extraGemsPopup", &OfferAttributesLogic::extraGemsPopup);
    d.field("extraGemsValueText", &OfferAttributesLogic::extraGemsValueText);
    d.field("objectIncomeProperty", &OfferAttributesLogic::objectIncomeProperty);
    d.field("buyerImage", &OfferAttributesLogic::buyerImage);
    d.field("offerPriceText", &OfferAttributesLogic::offerPriceText);
    d.field("request1", &OfferAttributesLogic::request1);
    d.field("request2", &OfferAttributesLogic::request2);
    d.field("request3", &OfferAttributesLogic::request3);
    d.field("request4", &OfferAttributesLogic::request4);
    d.method("UpdateChangedValues", &OfferAttributesLogic::UpdateChangedValues);
    d.method("Cleanup", &OfferAttributesLogic::Cleanup);
    d.method("AcceptOfferButton", &OfferAttributesLogic::AcceptOfferButton);
    d.method("OpenPortfolioWithDelay", &OfferAttributesLogic::OpenPortfolioWithDelay);
    d.method("OpenPortfolioDelayed", &OfferAttributesLogic::OpenPortfolioDelayed);
    d.method("ResetValues", &OfferAttributesLogic::ResetValues);
}

ENG_COMPONENT(OfferAttributesLogic);

}  // namespace game
