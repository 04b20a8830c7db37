/*
 * Runs one icon on the renovation strip, from its entry through the countdown to its removal.
 * FillValues sets what the icon stands for; Update then copies the job's timer from the current
 * house record each frame, shows or lifts the delay state, and calls Finished once the timer
 * reaches zero. Finished waits, plays the exit and ends in EnterAnimationEnded, which destroys the
 * object. FinishTaskButton prices an early finish and hands this icon to the shared popup;
 * PurchaseFinishTaskSuccess zeroes the record's timer, so the normal countdown path ends the job.
 * jobSpec links the icon to its timer, gain and texts.
 */
#include "game/renovation/wroker_manager_hud.hpp"

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/crew_prices.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/finish_task_now_popup.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/workshop_specs.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/ui/sounds_controller.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {

using WM = WrokerManager;
using ST = SpecsTimerType;

namespace {

// Null when there is no HUD, no popup object or no FinishTaskNowPopup on it, so a non-null result
// also proves that `hud` is non-null.
FinishTaskNowPopup* finishPopup(const HUDManager* hud) {
    eng::Object* o = hud ? hud->finishTaskNowPopup.get() : nullptr;
    return o ? o->GetComponent<FinishTaskNowPopup>() : nullptr;
}

// The record of the house now open, not one the icon remembers. Null without a panel or a record.
HouseBaseValueHolder* currentRecord() {
    auto* panel = CurrentActiveHouses::Instance();
    return panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
}

// Returns a reference into the house record, so Update reads and PurchaseFinishTaskSuccess writes
// the same timer. The last return only serves values outside the six specs.
float& timerOf(HouseBaseValueHolder& r, ST s) {
    switch (s) {
        case ST::paint: return r.paintTimer;
        case ST::flooring: return r.flooringTimer;
        case ST::bathroom: return r.bathroomTimer;
        case ST::kitchen: return r.kitchenTimer;
        case ST::roof: return r.roofTimer;
        case ST::curb: return r.curbTimer;
    }
    return r.paintTimer;
}

float gainOf(const HouseBaseValueHolder& r, ST s) {
    switch (s) {
        case ST::paint: return r.paintAddedAmount;
        case ST::flooring: return r.flooringAddedAmount;
        case ST::bathroom: return r.bathroomAddedAmount;
        case ST::kitchen: return r.kitchenAddedAmount;
        case ST::roof: return r.roofAddedAmount;
        case ST::curb: return r.curbAddedAmount;
    }
    return 0;
}

// In spec order.
constexpr const char* kQuestions[] = {
    "Finish paint task now?",   "Finish flooring task now?", "Finish bathroom task now?",
    "Finish kitchen task now?", "Finish roof task now?",     "Finish Curb Appeal task now?",
};

void show(const std::vector<eng::Ref<eng::Object>>& objects, bool on) {
    for (const auto& o : objects) eng::SetActiveSelf(o.get(), on);
}

}  // namespace

// ---------------------------------------------------------------- prices

int32_t WrokerManagerHUD::FinishBasePrice(float gain, int32_t previous) {
    // Without the table of bounds the price passed in is handed back unchanged.
    const InGameValuesHolder* t = InGameValuesHolder::Instance();
    if (!t) return previous;
    // Tested from the improved bound down, and the first match wins: a gain that reaches the
    // improved bound costs 5, one that reaches only the standard bound 3, and one that reaches
    // only the damage bound 0. Reversing the order would give high gains the low price.
    if (gain >= t->houseSpecsImprovedMax) return 5;
    if (gain >= t->houseSpecsStandardMax) return 3;
    if (gain >= t->houseSpecsDamageMax) return 0;
    return previous;
}

int32_t WrokerManagerHUD::FinishLevelBonus(int32_t level) {
    // The ranges meet without gaps: level 2 gives 3, level 3 gives 4, level 19 gives 9, and level
    // 20 and up fall through to 10.
    if (level == 0) return 2;
    if (level >= 1 && level <= 2) return 3;
    if (level >= 3 && level <= 4) return 4;
    if (level >= 5 && level <= 6) return 5;
    if (level >= 7 && level <= 9) return 6;
    if (level >= 10 && level <= 12) return 7;
    if (level >= 13 && level <= 15) return 8;
    if (level >= 16 && level <= 19) return 9;
    return 10;
}

// ---------------------------------------------------------------- the icon's life

void WrokerManagerHUD::FillValues(eng::Picture _workerManagerSprite, eng::Picture _suspendedSprtie, WrokerManager _ht,
                                  bool _isManager, bool _isPersonal, HandyManType _hmt) {
    // Cleared so that Update counts again if the icon had already finished a job.
    StopTimer = false;
    isPersonal = _isPersonal;
    isManager = _isManager;
    eng::Log::debug("HUD FillValues");
    // Update returns early for managers, so nothing would ever refresh their timer; it is hidden
    // here.
    if (isManager) {
        eng::SetActiveSelf(timerBackground.get(), false);
        if (timerText) timerText->setEnabled(false);
    }
    if (WorkerManagerSprite) WorkerManagerSprite->sprite = std::move(_workerManagerSprite);
    if (SuspendedWrokerManagerSprite) SuspendedWrokerManagerSprite->sprite = std::move(_suspendedSprtie);
    ht = _ht;
    hmt = _hmt;
    if (auto* a = object().GetComponent<eng::Animator>()) a->SetTrigger("Enter");
    // Managers have no job of their own to finish.
    if (IsManagerKind(ht) && button) button->interactable = false;
}

// For a handyman the kind alone is not enough, so `hmt` picks one of three specs. On false `out`
// is left untouched, and callers must not use it.
bool WrokerManagerHUD::jobSpec(SpecsTimerType& out) const {
    switch (ht) {
        case WM::handyman:
            switch (hmt) {
                case HandyManType::handymanFlooring: out = ST::flooring; return true;
                case HandyManType::handymanBathroom: out = ST::bathroom; return true;
                case HandyManType::handymanKitchen: out = ST::kitchen; return true;
                case HandyManType::none: return false;
            }
            return false;
        case WM::paintingcrew: out = ST::paint; return true;
        case WM::floorlayers: out = ST::flooring; return true;
        case WM::kitchenspecialist: out = ST::kitchen; return true;
        case WM::bathroomspecialist: out = ST::bathroom; return true;
        case WM::landscaper: out = ST::curb; return true;
        case WM::roofers: out = ST::roof; return true;
        default: return false;
    }
}

bool WrokerManagerHUD::heldByDelay() const {
    const GameController* gc = GameController::Instance();
    if (!gc) return false;
    // Rain holds the three crews grouped here; the other specialists each have a delay flag of
    // their own. A personal icon carries the crew kind of its spec, so it is held by the same
    // flags.
    switch (ht) {
        case WM::paintingcrew:
        case WM::landscaper:
        case WM::roofers: return gc->isRaining;
        case WM::floorlayers: return gc->isFlooringDelay;
        case WM::kitchenspecialist: return gc->isKitchenDelay;
        case WM::bathroomspecialist: return gc->isBathroomDelay;
        default: return false;  // a handyman is never held
    }
}

void WrokerManagerHUD::Update() {
    if (isManager || StopTimer) return;
    HouseBaseValueHolder* r = currentRecord();
    if (!r) return;
    ST spec{};
    // The icon does no counting itself: it mirrors the record's timer. Without a spec,
    // `localTimer` keeps its last value.
    if (jobSpec(spec)) localTimer = timerOf(*r, spec);
    // Evaluated each frame, so the grey state follows the delay flags without any event.
    if (heldByDelay()) Suspended();
    else RemoveSuspended();
    // 125 seconds gives 2 minutes and 5 seconds.
    if (timerText)
        timerText->text = eng::formatMinutesSeconds(std::floor(localTimer / 60.0f), std::fmod(localTimer, 60.0f));
    if (localTimer > 0) return;

    localTimer = 0;
    if (timerText) timerText->text = "0:00";
    if (isPersonal)
        if (auto* panel = CurrentActiveHouses::Instance()) panel->isPersonalTaskActive = false;
    // Set before Finished, so later frames return at the top and the exit is scheduled only once.
    StopTimer = true;
    Finished();
}

void WrokerManagerHUD::Suspended() {
    eng::SetActiveSelf(timerBackground.get(), false);
    // Without a grey picture only the first element (the hold marker) shows.
    if (SuspendedWrokerManagerSprite && SuspendedWrokerManagerSprite->sprite) show(suspendedElement, true);
    else if (!suspendedElement.empty()) eng::SetActiveSelf(suspendedElement.front().get(), true);
}

void WrokerManagerHUD::RemoveSuspended() {
    // Hides the whole list, which covers both ways Suspended may have shown it.
    show(suspendedElement, false);
    eng::SetActiveSelf(timerBackground.get(), true);
}

void WrokerManagerHUD::Finished() {
    show(activeElements, false);
    show(suspendedElement, false);
    show(doneElements, true);
    // Drops an exit still pending under this name, so repeated calls leave one exit, counted from
    // the latest.
    cancel("DelayedExit");
    after(kExitDelay, [this] { DelayedExit(); }, "DelayedExit");
}

void WrokerManagerHUD::DelayedExit() {
    auto* a = object().GetComponent<eng::Animator>();
    // With a controller the object stays until the exit clip ends; the trigger alone does not
    // remove it.
    if (a && a->hasController()) a->SetTrigger("Exit");
    else EnterAnimationEnded();  // nothing to play: gone at once
}

void WrokerManagerHUD::EnterAnimationEnded() { world().Destroy(&object()); }

// ---------------------------------------------------------------- finishing at once

void WrokerManagerHUD::FinishTaskButton() {
    if (auto* tut = TutController::Instance()) tut->CloseAllTuts("");
    if (auto* sounds = SoundsController::Instance()) sounds->Pressed();
    HUDManager* hud = HUDManager::Instance();
    if (hud && PointerShown(hud->instBoxHUD.get(), hud->instArrowHUD.get()))
        FadeOutPointer(*hud, {hud->instBoxHUD.get(), hud->instArrowHUD.get()});
    // A job already done has nothing left to finish.
    if (StopTimer) return;
    // A held job cannot be bought out: the delay popup opens in place of the price.
    if (heldByDelay()) {
        if (auto* gc = GameController::Instance()) gc->DisplayRainPopup();
        return;
    }
    FinishTaskNowPopup* popup = finishPopup(hud);
    HouseBaseValueHolder* r = currentRecord();
    if (!popup || !r) return;

    ST spec{};
    // The spec's number indexes kQuestions, so that array has to stay in the order of the enum.
    if (jobSpec(spec)) {
        if (hud->finishTaskPopupBodyText) hud->finishTaskPopupBodyText->text = kQuestions[static_cast<int>(spec)];
        popup->price = FinishBasePrice(gainOf(*r, spec), popup->price);
    }
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // The level bonus comes on top of the base: a gain at the improved bound costs 5, level 4 adds
    // 4, so the popup asks 9 gems. Without a wallet the level counts as 0, which adds 2.
    popup->price += FinishLevelBonus(wallet ? wallet->level : 0);
    if (hud->finishTaskPopupPriceText) hud->finishTaskPopupPriceText->text = eng::formatN0(popup->price);
    // One popup serves all icons, so it is told which one asked, and its price and texts are
    // filled in, before it is shown.
    popup->ReferenceObject = this;
    popup->object().SetActive(true);
}

// Lowers the local gem balance, closes the popup and frees the personal task slot before it ends
// the job itself.
void WrokerManagerHUD::PurchaseFinishTaskSuccess(int32_t price) {
    HUDManager* hud = HUDManager::Instance();
    FinishTaskNowPopup* popup = finishPopup(hud);
    if (popup) eng::SetActiveSelf(popup->loading.get(), false);
    if (auto* wallet = PlayerDataWarehouse::Instance())
        wallet->ChangeVirtualCurrency(CurrencyType::gems, wallet->gems - price);
    if (popup) popup->Close();
    if (isPersonal)
        if (auto* panel = CurrentActiveHouses::Instance()) panel->isPersonalTaskActive = false;
    ST spec{};
    HouseBaseValueHolder* r = currentRecord();
    if (!r || !jobSpec(spec)) return;
    // The house's clock completes the job on its next frame.
    timerOf(*r, spec) = 0;
    if (auto* notes = LocalNotificationManager::Instance()) {
        // The icon does not know whether the job was a fix or an upgrade, so both end messages are
        // looked up and a pending one is cancelled. Otherwise it would still announce a job that
        // is already over.
        const WorkshopSpec& t = workshopSpec(spec);
        for (const char* body : {t.fixDone, t.upgradeDone})
            if (notes->HasNotification(body)) notes->CancelNotification(body);
    }
}

// Only the loading cover goes; the popup stays open and the timer runs on.
void WrokerManagerHUD::PurchaseFinishTaskFailed() {
    HUDManager* hud = HUDManager::Instance();
    if (FinishTaskNowPopup* popup = finishPopup(hud))
        eng::SetActiveSelf(popup->loading.get(), false);
}

void WrokerManagerHUD::disableInst() {
    if (HUDManager* hud = HUDManager::Instance()) {
        eng::SetActiveSelf(hud->instBoxHUD.get(), false);
        eng::SetActiveSelf(hud->instArrowHUD.get(), false);
    }
}

void WrokerManagerHUD::DelayedButtonRelease() {
    if (auto* sounds = SoundsController::Instance()) sounds->Released();
}

// FillValues and the animation and button handlers are registered by name; Update and the two
// price functions are not.
void WrokerManagerHUD::describe(eng::Describe<WrokerManagerHUD>& d) {
    using H = WrokerManagerHUD;
    d.field("ht", &H::ht);
    d.field("hmt", &H::hmt);
    d.field("isManager", &H::isManager);
    d.field("isPersonal", &H::isPersonal);
    d.field("StopTimer", &H::StopTimer);
    d.field("localTimer", &H::localTimer);
    d.field("activeElements", &H::activeElements);
    d.field("doneElements", &H::doneElements);
    d.field("suspendedElement", &H::suspendedElement);
    d.field("timerText", &H::timerText);
    d.field("timerBackground", &H::timerBackground);
    d.field("WorkerManagerSprite", &H::WorkerManagerSprite);
    d.field("SuspendedWrokerManagerSprite", &H::SuspendedWrokerManagerSprite);
    d.field("button", &H::button);
    d.method("FillValues", &H::FillValues);
    d.method("Suspended", &H::Suspended);
    d.method("RemoveSuspended", &H::RemoveSuspended);
    d.method("Finished", &H::Finished);
    d.method("DelayedExit", &H::DelayedExit);
    d.method("EnterAnimationEnded", &H::EnterAnimationEnded);
    d.method("FinishTaskButton", &H::FinishTaskButton);
    d.method("PurchaseFinishTaskSuccess", &H::PurchaseFinishTaskSuccess);
    d.method("PurchaseFinishTaskFailed", &H::PurchaseFinishTaskFailed);
    d.method("disableInst", &H::disableInst);
    d.method("DelayedButtonRelease", &H::DelayedButtonRelease);
}

ENG_COMPONENT(WrokerManagerHUD);

}  // namespace game
