/*
 * Keeps one house as the current one, with its figures, crews and offers, and drives the screens
 * that show it. FillAllValues takes over a house, and two delayed steps then refresh the offers
 * and the HUD. From then on Update follows the house's record every frame: labels, rented look,
 * workshop timers, the end of the deadline and the building sound. Other methods answer questions
 * about the current house or pass changes on to its record, and a few look up a listed house by
 * id. Without a current record Update does nothing.
 */
#include "game/renovation/current_active_houses.hpp"

#include <cmath>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_services.hpp"
#include "game/renovation/add_time_popup.hpp"
#include "game/renovation/house_workshop_logic.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/open_house_logic.hpp"

namespace game {

namespace svc = house_services;
using eng::Log;

namespace {

// Set by Awake and cleared by OnDestroy, so Instance can give null and callers have to test it.
eng::Ref<CurrentActiveHouses> instance;

// Being up for rent is not enough: someone must have rented the house too. Without the rental
// component the answer is false.
bool rentedOut(const std::string& id) {
    auto* rent = PlayerRentHouseLogic::Instance();
    return rent && rent->IsThisHouseForRent(id) && rent->HasAnyOneRentedThisHouse(id);
}

// Looks at the start flags only, not at the pause flags.
bool anySpecTimerRunning(const HouseBaseValueHolder& r) {
    return r.startPaintTimer || r.startFlooringTimer || r.startBathroomTimer || r.startKitchenTimer ||
           r.startRoofTimer || r.startCurbTimer;
}

}  // namespace

CurrentActiveHouses* CurrentActiveHouses::Instance() { return instance.get(); }

void CurrentActiveHouses::Awake() { instance = this; }

void CurrentActiveHouses::OnDestroy() {
    // Another component may have registered itself in Awake since then. Only the registered one
    // clears the reference, so an older one going away does not unregister its successor.
    if (instance.get() == this) instance.reset();
}

std::string CurrentActiveHouses::MoneyText(int32_t amount) { return eng::formatMoneyM(amount); }

// ---------------------------------------------------------------- making a house current

void CurrentActiveHouses::FillAllValues(eng::Object* _currentHouseObject, std::string _houseID, int32_t _houseValue,
                                        int32_t _houseSpent, int32_t _housePrice, std::string _houseAddress,
                                        float _paint, float _flooring, float _bathroom, float _kitchen, float _roof,
                                        float _curb, float _partMultiplier, int32_t _space,
                                        SharedWorkerManagerMap _activeWorkerManager, PictureList _BuyerImages,
                                        PriceList _offerPrices, RequestMapList _buyerRequests,
                                        RequestTextList _BuyerRequestsTexts, NameList _buyerImagesNames) {
    // The list is read here without a test, so _buyerRequests must not be null, even for a house
    // without offers.
    Log::debug("buyer requests count " + std::to_string(_buyerRequests->size()));

    houseID = std::move(_houseID);
    houseValue = _houseValue;
    houseSpent = _houseSpent;
    housePrice = _housePrice;
    houseAddress = std::move(_houseAddress);
    paint = _paint;
    flooring = _flooring;
    bathroom = _bathroom;
    kitchen = _kitchen;
    roof = _roof;
    curb = _curb;
    partMultiplier = _partMultiplier;
    space = _space;
    // Later methods such as IsWorkerManagerActive and AddOffersValues use the map and lists
    // without null tests, so empty ones have to be passed where there is nothing to hold.
    currentActiveWorkerManagerDic = _activeWorkerManager;
    BuyerImages = _BuyerImages;
    OfferPrices = _offerPrices;
    BuyerRequests = _buyerRequests;
    BuyerRequestsTexts = _BuyerRequestsTexts;
    BuyerImagesNames = _buyerImagesNames;

    svc::SetText(houseValueText.get(), eng::formatN0(houseValue));
    svc::SetText(houseSpentText.get(), eng::formatN0(houseSpent));
    svc::SetTextColor(houseValueText.get(), eng::Color::rgb255(240, 110, 57));
    svc::SetText(houseValueTextText.get(), "VALUE");

    // Must come before the workshop update below, which is given the index read from the new
    // record.
    currentHouseBaseValueHolderScript =
        _currentHouseObject ? _currentHouseObject->GetComponent<HouseBaseValueHolder>() : nullptr;
    if (auto* r = current()) {
        currentHouseIndex = r->houseIndex;
        showWhichHouse(*r);
    }
    UpdateWorkshopValues(paint, flooring, bathroom, kitchen, roof, curb, currentHouseIndex);

    // Cancelling by name first leaves a single pending refresh when houses are switched quickly,
    // counted from the last switch.
    cancel("testDelay");
    after(0.5, [this] { testDelay(); }, "testDelay");
}

// Second step of a house switch. It hands the offers to the open house, checks whether the
// deadline of the new house has already ended, opens the matching popup if so, and last schedules
// the HUD step.
void CurrentActiveHouses::testDelay() {
    if (auto* oh = OpenHouseLogic::Instance()) {
        oh->UpdateOffersValues(houseID, BuyerImages, OfferPrices, BuyerRequests, BuyerRequestsTexts, currentHouseIndex,
                               BuyerImagesNames);
        if (rentedOut(houseID)) {
            Log::debug("Ok");
            // A house that someone has rented is not for buyers, so its offers are cleared instead
            // of shown.
            oh->ClearOffers(false);
        } else {
            oh->ShowOffers();
        }
    }

    HouseBaseValueHolder* r = current();
    // The deadline counts as over only when the timer is stopped, stands at zero or below, and the
    // house is unsold.
    if (r && !r->startMainTimer && !activeHouses.empty() && r->mainTimer <= 0 && !r->isSold) {
        if (!anySpecTimerRunning(*r)) {
            if (!rentedOut(houseID)) openOpenHouseWithoutClose();
        } else if (!addTimerLock) {
            // Work is still going on, so more time is offered before the player has to pick an
            // offer. The lock keeps driveDeadlineEnd from opening the popup again on the next
            // frame.
            openExtraTimePopup();
            addTimerLock = true;
        }
    } else {
        addTimerLock = false;
    }

    // Same pattern as in FillAllValues: a repeated call replaces the pending HUD step instead of
    // adding another.
    cancel("DelayedHouseSwitchHUD");
    after(0.5, [this] { DelayedHouseSwitchHUD(); }, "DelayedHouseSwitchHUD");
}

// Last step of a house switch; the crews reach the HUD only after the offers and the deadline
// check are done.
void CurrentActiveHouses::DelayedHouseSwitchHUD() {
    if (auto* hud = HUDManager::Instance()) hud->HouseSwitchUpdate(currentActiveWorkerManagerDic);
}

void CurrentActiveHouses::openExtraTimePopup() {
    eng::Object* popup = addTime.get();
    if (!popup) return;
    // AddTimePopup::CloseToOpenHouse reads this flag: when true, closing the popup sends the
    // player on to the open house.
    if (auto* p = popup->GetComponent<AddTimePopup>()) p->isOpenHouseOpen = true;
    popup->SetActive(true);
}

void CurrentActiveHouses::openOpenHouseWithoutClose() {
    eng::Object* screen = openHouseScreen.get();
    if (!screen) return;
    // The button is hidden before the screen shows, so the player has to pick an offer.
    // AddTimePopup::Purchase brings it back once time is added.
    if (auto* oh = screen->GetComponent<OpenHouseLogic>()) eng::SetActiveSelf(oh->closeButton.get(), false);
    screen->SetActive(true);
}

// Stores the six values here and gives the same ones to the workshop, so both show the same state
// of the house.
void CurrentActiveHouses::UpdateWorkshopValues(float _paint, float _flooring, float _bathroom, float _kitchen,
                                               float _roof, float _curb, int32_t _houseIndex) {
    paint = _paint;
    flooring = _flooring;
    bathroom = _bathroom;
    kitchen = _kitchen;
    roof = _roof;
    curb = _curb;
    if (auto* w = houseWorkShopLogicScript.get())
        w->FillCurrentHouseValues(_paint, _flooring, _bathroom, _kitchen, _roof, _curb, _houseIndex);
}

// The argument is an increment, not a total: with spentNumber at 1000, a call with 250 gives 1250
// on the record and on the label, and the repairs total also grows by 250.
void CurrentActiveHouses::UpdateSpentNumber(int32_t _houseSpent) {
    HouseBaseValueHolder* r = current();
    if (!r) return;
    r->totalRepairsAmount += _houseSpent;
    r->spentNumber += _houseSpent;
    houseSpent = r->spentNumber;
    svc::SetText(houseSpentText.get(), MoneyText(houseSpent));
}

// Takes the new total, unlike UpdateSpentNumber, and asks the record to upload.
void CurrentActiveHouses::UpdateValueNumber(int32_t _houseValue) {
    houseValue = _houseValue;
    svc::SetText(houseValueText.get(), MoneyText(houseValue));
    if (auto* r = current()) r->UploadToPlayfab(false);
}

// ---------------------------------------------------------------- every frame

void CurrentActiveHouses::Update() {
    HouseBaseValueHolder* r = current();
    // The steps below take the record by reference, so this one test covers them all.
    if (!r) return;
    showWhichHouse(*r);
    driveRentedLook(*r);
    driveWorkshopTimers(*r);
    driveDeadlineEnd(*r);
    driveConstructionSound(*r);
}

// Refreshed every frame: purchases, sales and a purpose chosen after the house became current
// all change these without making a house current again.
void CurrentActiveHouses::showWhichHouse(const HouseBaseValueHolder& r) {
    svc::SetText(houseAddressText.get(), r.houseAddress);
    std::string place;
    // The list holds objects, so the record is found by the object it sits on. The second of three
    // houses shows "2 / 3"; a house outside the list leaves the place blank.
    for (size_t i = 0; i < activeHouses.size(); ++i)
        if (activeHouses[i].get() == &r.object()) {
            place = std::to_string(i + 1) + " / " + std::to_string(activeHouses.size());
            break;
        }
    svc::SetText(housePlaceText.get(), place);
    auto* rent = PlayerRentHouseLogic::Instance();
    const bool forRent = rent && rent->IsThisHouseForRent(r.houseID);
    // Sold is tested first, so a sold house shows SOLD even if the rental side still lists it.
    svc::SetText(housePurposeText.get(), r.isSold ? "SOLD" : forRent ? "FOR RENT" : "FOR SALE");
}

// While the house is rented out, the gray look and the zero clock are set again every frame. The
// toggle member remembers this, so the first frame without a tenant undoes the look once and later
// frames leave it alone.
void CurrentActiveHouses::driveRentedLook(HouseBaseValueHolder& r) {
    eng::Image* background = timerBackground.get();
    if (rentedOut(houseID)) {
        r.SetGray(true);
        r.EnableRentObject(true);
        svc::SetText(TimerText.get(), "00:00");
        svc::SetPicture(background, defaultTimerBackground);
        toggle = true;
        return;
    }
    if (toggle) {
        toggle = false;
        r.SetGray(false);
        r.EnableRentObject(false);
    }
    // The warning starts at the limit itself and stays on after the deadline. A sold house has no
    // deadline left, so it keeps the normal background.
    bool red = r.mainTimer <= kRedWarningSeconds && !r.isSold;
    svc::SetPicture(background, red ? timerBackgroundRed : defaultTimerBackground);
    svc::SetText(TimerText.get(), r.isSold ? std::string("00:00") : eng::formatTimer(r.mainTimer));
}

void CurrentActiveHouses::driveWorkshopTimers(HouseBaseValueHolder& r) {
    HouseWorkshopLogic* w = houseWorkShopLogicScript.get();
    // Without a workshop there are no labels to fill; the timers themselves are only read here,
    // not advanced.
    if (!w) return;
    svc::SetText(w->paintTimerText.get(), eng::formatTimer(r.paintTimer));
    svc::SetText(w->flooringTimerText.get(), eng::formatTimer(r.flooringTimer));
    svc::SetText(w->bathroomTimerText.get(), eng::formatTimer(r.bathroomTimer));
    svc::SetText(w->kitchenTimerText.get(), eng::formatTimer(r.kitchenTimer));
    svc::SetText(w->roofTimerText.get(), eng::formatTimer(r.roofTimer));
    svc::SetText(w->curbTimerText.get(), eng::formatTimer(r.curbTimer));
    eng::SetActiveSelf(w->timerFlooringButtonPause.get(), r.flooringPause);
    eng::SetActiveSelf(w->timerBathroomButtonPause.get(), r.bathroomPause);
    eng::SetActiveSelf(w->timerKitchenButtonPause.get(), r.kitchenPause);
    // Paint, roof and curb are held together by one flag, while the three indoor jobs each have
    // their own.
    eng::SetActiveSelf(w->timerPaintButtonPasue.get(), r.WorkshopExteriorPause);
    eng::SetActiveSelf(w->timerRoofButtonPause.get(), r.WorkshopExteriorPause);
    eng::SetActiveSelf(w->timerCurbButtonPause.get(), r.WorkshopExteriorPause);
}

// Reacts once to an ended deadline, although it runs every frame. Running work brings the offer of
// extra time; otherwise the open house opens without a close button. Each way has its own lock, so
// when the work finishes after the extra-time popup was shown, the open house can still follow.
// Once the timer runs again or the house is sold, both locks are released and a later deadline can
// prompt anew.
void CurrentActiveHouses::driveDeadlineEnd(HouseBaseValueHolder& r) {
    if (r.startMainTimer || activeHouses.empty() || r.mainTimer > 0 || r.isSold) {
        addTimerLock = false;
        showOpenHouseLock = false;
        return;
    }
    if (anySpecTimerRunning(r)) {
        // Waits for other windows to close. The lock stays unset meanwhile, so the test repeats
        // each frame until the popup can open.
        if (!addTimerLock && !svc::IsAnyWindowOpen()) {
            openExtraTimePopup();
            addTimerLock = true;
        }
    } else if (!showOpenHouseLock) {
        // For a rented house the lock stays unset, so the open house still opens if the tenant
        // goes while the deadline is over.
        if (!rentedOut(houseID)) {
            openOpenHouseWithoutClose();
            showOpenHouseLock = true;
        }
    }
}

void CurrentActiveHouses::driveConstructionSound(HouseBaseValueHolder& r) {
    // Paint and curb work does not start the sound.
    bool indoorOrRoof = r.startFlooringTimer || r.startBathroomTimer || r.startKitchenTimer || r.startRoofTimer;
    // One pause flag is enough to stop the sound, whichever job it belongs to.
    bool held = r.WorkshopExteriorPause || r.bathroomPause || r.kitchenPause || r.flooringPause;
    if (indoorOrRoof && !held && !r.isSold) svc::ConstructionStart();
    else svc::ConstructionStop();
}

// ---------------------------------------------------------------- questions

bool CurrentActiveHouses::IsTimerActive(SpecsType _st) {
    HouseBaseValueHolder* r = current();
    if (!r) return false;
    switch (_st) {
        case SpecsType::paint: return r->startPaintTimer;
        case SpecsType::flooring: return r->startFlooringTimer;
        case SpecsType::bathroom: return r->startBathroomTimer;
        case SpecsType::kitchen: return r->startKitchenTimer;
        case SpecsType::roof: return r->startRoofTimer;
        case SpecsType::curb: return r->startCurbTimer;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool CurrentActiveHouses::IsWorkerManagerActive(WrokerManager _wm) {
    // Using find instead of [] keeps a question from adding an entry. A crew stored as false
    // counts as not hired.
    auto it = currentActiveWorkerManagerDic->find(_wm);
    return it != currentActiveWorkerManagerDic->end() && it->second;
}

// Needs a buyer whose entry is true, whereas HireSurchargeApplies is satisfied by the key alone.
bool CurrentActiveHouses::IsThisBuyerRequest(BuyerRequest _buyerRequest) {
    for (auto& map : *BuyerRequests) {
        auto it = map->find(_buyerRequest);
        if (it != map->end() && it->second) return true;
    }
    return false;
}

// Gives the zero-based position in activeHouses, or -1 if no house has the id. An empty reference
// matches nothing but still takes up a position.
int32_t CurrentActiveHouses::GetHouseIndex(const std::string& id) {
    for (size_t i = 0; i < activeHouses.size(); ++i) {
        eng::Object* o = activeHouses[i].get();
        auto* r = o ? o->GetComponent<HouseBaseValueHolder>() : nullptr;
        if (r && r->houseID == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- changes

void CurrentActiveHouses::UpdateWorkerManagers(WrokerManager _wm) {
    (*currentActiveWorkerManagerDic)[_wm] = true;
    // Managers are the enumerators from projectmanager on; for a crew below it the HUD is not told
    // here.
    if (static_cast<int>(_wm) >= static_cast<int>(WrokerManager::projectmanager))
        if (auto* hud = HUDManager::Instance()) hud->UpdateWorkerManager(_wm, false, HandyManType::none);
    // Comes after the map was changed, so the record receives it with the new entry.
    if (auto* r = current()) r->UpdateWorkerManager(currentActiveWorkerManagerDic);
}

// The cuts for the two managers follow one another, and the fraction is dropped after each: 75
// becomes 37 with the project manager and then 25 with the general contractor as well, while the
// general contractor alone gives 52.
void CurrentActiveHouses::InitSpecsTimer(SpecsType _st, int32_t _timeRequired, int32_t _addedAmount) {
    float t = static_cast<float>(_timeRequired);
    if (IsWorkerManagerActive(WrokerManager::projectmanager)) t = std::trunc(t + t * -0.5f);
    if (IsWorkerManagerActive(WrokerManager::generalcontractor)) t = std::trunc(t + t * -0.3f);
    if (auto* r = current()) r->BeginSpecsTimer(_st, static_cast<int32_t>(t), _addedAmount);
}

// Replaces all five lists in one go and hands the same five to the record, so the panel and the
// record do not disagree about the offers.
void CurrentActiveHouses::UpdateOffersValues(PictureList _BuyerImages, PriceList _OfferPrices,
                                             RequestMapList _BuyerRequests, RequestTextList _BuyerRequestsTexts,
                                             NameList _buyersImageNames) {
    BuyerImages = _BuyerImages;
    OfferPrices = _OfferPrices;
    BuyerRequests = _BuyerRequests;
    BuyerRequestsTexts = _BuyerRequestsTexts;
    BuyerImagesNames = _buyersImageNames;
    if (auto* r = current())
        r->UpdateOffersValues(_BuyerImages, _OfferPrices, _BuyerRequests, _BuyerRequestsTexts, _buyersImageNames);
}

void CurrentActiveHouses::AddOffersValues(eng::Picture _buyerImage, int32_t _price, SharedRequestMap _buyerRequests,
                                          std::vector<std::string> _buyerRequestsText, std::string _buyerImageName) {
    Log::debug("current house index " + std::to_string(currentHouseIndex));
    // Each list gets exactly one entry per call. The five run in parallel, so entry i in each
    // belongs to the same buyer, and leaving one out would shift every later offer.
    BuyerImagesNames->push_back(std::move(_buyerImageName));
    BuyerImages->push_back(std::move(_buyerImage));
    OfferPrices->push_back(_price);
    BuyerRequests->push_back(_buyerRequests);
    BuyerRequestsTexts->push_back(std::move(_buyerRequestsText));
}

// ---------------------------------------------------------------- a rental going back on sale

void CurrentActiveHouses::StartTimerForHouse(const std::string& id) {
    // Works on a listed house that need not be the current one. The scan goes on after a match.
    for (auto& ref : activeHouses) {
        eng::Object* o = ref.get();
        auto* r = o ? o->GetComponent<HouseBaseValueHolder>() : nullptr;
        if (r && r->houseID == id) r->BeginTimer(true);
    }
}

void CurrentActiveHouses::ResetOfferPriceForHouse(const std::string& id) {
    for (auto& ref : activeHouses) {
        eng::Object* o = ref.get();
        auto* r = o ? o->GetComponent<HouseBaseValueHolder>() : nullptr;
        if (r && r->houseID == id) {
            r->ResetOfferPrices(false);
            // Unlike StartTimerForHouse, stops at the first house with the id.
            return;
        }
    }
}

// Takes the rented look away at once. If the house is still rented out, the next Update puts it
// back.
void CurrentActiveHouses::RemoveGrayIfNeeded() {
    if (auto* r = current()) {
        r->SetGray(false);
        r->EnableRentObject(false);
    }
}

// ---------------------------------------------------------------- description

void CurrentActiveHouses::describe(eng::Describe<CurrentActiveHouses>& d) {
    using C = CurrentActiveHouses;
    // The names are strings tied to the members by hand, so renaming a member does not change its
    // described name.
    d.field("houseID", &C::houseID);
    d.field("houseValue", &C::houseValue);
    d.field("houseSpent", &C::houseSpent);
    d.field("housePrice", &C::housePrice);
    d.field("houseAddress", &C::houseAddress);
    d.field("space", &C::space);
    d.field("partMultiplier", &C::partMultiplier);
    d.field("paint", &C::paint);
    d.field("flooring", &C::flooring);
    d.field("bathroom", &C::bathroom);
    d.field("kitchen", &C::kitchen);
    d.field("roof", &C::roof);
    d.field("curb", &C::curb);
    d.field("activeHouses", &C::activeHouses);
    d.field("currentHouseBaseValueHolderScript", &C::currentHouseBaseValueHolderScript);
    d.field("currentHouseIndex", &C::currentHouseIndex);
    d.field("currentActiveWorkerManagerDic", &C::currentActiveWorkerManagerDic);
    d.field("BuyerImages", &C::BuyerImages);
    d.field("OfferPrices", &C::OfferPrices);
    d.field("BuyerRequests", &C::BuyerRequests);
    d.field("BuyerRequestsTexts", &C::BuyerRequestsTexts);
    d.field("BuyerImagesNames", &C::BuyerImagesNames);
    d.field("isPersonalTaskActive", &C::isPersonalTaskActive);
    d.field("addTimerLock", &C::addTimerLock);
    d.field("showOpenHouseLock", &C::showOpenHouseLock);
    d.field("toggle", &C::toggle);
    d.field("TimerText", &C::TimerText);
    d.field("timerObject", &C::timerObject);
    d.field("timerBackground", &C::timerBackground);
    d.field("defaultTimerBackground", &C::defaultTimerBackground);
    d.field("timerBackgroundRed", &C::timerBackgroundRed);
    d.field("houseValueText", &C::houseValueText);
    d.field("houseValueTextText", &C::houseValueTextText);
    d.field("houseSpentText", &C::houseSpentText);
    d.field("houseAddressText", &C::houseAddressText);
    d.field("housePlaceText", &C::housePlaceText);
    d.field("housePurposeText", &C::housePurposeText);
    d.field("workshopScreen", &C::workshopScreen);
    d.field("houseWorkShopLogicScript", &C::houseWorkShopLogicScript);
    d.field("openHouseScreen", &C::openHouseScreen);
    d.field("addTime", &C::addTime);

    // FillAllValues, UpdateOffersValues and AddOffersValues are not in this list, so they cannot
    // be looked up by name through it.
    d.method("UpdateWorkshopValues", &C::UpdateWorkshopValues);
    d.method("UpdateSpentNumber", &C::UpdateSpentNumber);
    d.method("UpdateValueNumber", &C::UpdateValueNumber);
    d.method("IsTimerActive", &C::IsTimerActive);
    d.method("IsWorkerManagerActive", &C::IsWorkerManagerActive);
    d.method("IsThisBuyerRequest", &C::IsThisBuyerRequest);
    d.method("GetHouseIndex", &C::GetHouseIndex);
    d.method("UpdateWorkerManagers", &C::UpdateWorkerManagers);
    d.method("InitSpecsTimer", &C::InitSpecsTimer);
    d.method("StartTimerForHouse", &C::StartTimerForHouse);
    d.method("ResetOfferPriceForHouse", &C::ResetOfferPriceForHouse);
    d.method("RemoveGrayIfNeeded", &C::RemoveGrayIfNeeded);
    d.method("testDelay", &C::testDelay);
    d.method("DelayedHouseSwitchHUD", &C::DelayedHouseSwitchHUD);
}

ENG_COMPONENT(CurrentActiveHouses);

}  // namespace game
