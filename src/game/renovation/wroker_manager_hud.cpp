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
#include "game/renovation/current_active_houses.hpp"

namespace game {

namespace {

using WM = WrokerManager;

void showAll(const std::vector<eng::Ref<eng::Object>>& objects, bool shown) {
    for (auto& o : objects) eng::SetActiveSelf(o.get(), shown);
}

// The running time of the job an icon stands for, or null when the icon keeps its last value.
const float* jobTimer(const HouseBaseValueHolder& r, WM kind, HandyManType hmt) {
    switch (kind) {
        case WM::handyman:
            switch (hmt) {
                case HandyManType::handymanFlooring: return &r.flooringTimer;
                case HandyManType::handymanBathroom: return &r.bathroomTimer;
                case HandyManType::handymanKitchen: return &r.kitchenTimer;
                default: return nullptr;
            }
        case WM::paintingcrew: return &r.paintTimer;
        case WM::floorlayers: return &r.flooringTimer;
        case WM::kitchenspecialist: return &r.kitchenTimer;
        case WM::bathroomspecialist: return &r.bathroomTimer;
        case WM::landscaper: return &r.curbTimer;
        case WM::roofers: return &r.roofTimer;
        default: return nullptr;
    }
}

// Whether the running delay holds this kind of work.
bool held(WM kind) {
    auto* gc = GameController::Instance();
    if (!gc) return false;
    switch (kind) {
        case WM::paintingcrew:
        case WM::landscaper:
        case WM::roofers: return gc->isRaining;
        case WM::floorlayers: return gc->isFlooringDelay;
        case WM::kitchenspecialist: return gc->isKitchenDelay;
        case WM::bathroomspecialist: return gc->isBathroomDelay;
        default: return false;
    }
}

}  // namespace

void WrokerManagerHUD::FillValues(eng::Picture _workerManagerSprite, eng::Picture _suspendedSprtie, WrokerManager _ht,
                                  bool _isManager, bool _isPersonal, HandyManType _hmt) {
    StopTimer = false;
    isPersonal = _isPersonal;
    isManager = _isManager;
    eng::Log::info("HUD FillValues");
    if (isManager) {
        eng::SetActiveSelf(timerBackground.get(), false);
        if (auto* t = timerText.get()) t->setEnabled(false);
    }
    if (auto* i = WorkerManagerSprite.get()) i->sprite = std::move(_workerManagerSprite);
    if (auto* i = SuspendedWrokerManagerSprite.get()) i->sprite = std::move(_suspendedSprtie);
    ht = _ht;
    hmt = _hmt;
    if (auto* a = object().GetComponent<eng::Animator>()) a->SetTrigger("Enter");
    if (static_cast<int>(ht) >= static_cast<int>(WM::projectmanager))
        if (auto* b = button.get()) b->interactable = false;
}

void WrokerManagerHUD::Update() {
    if (isManager || StopTimer) return;
    auto* panel = CurrentActiveHouses::Instance();
    HouseBaseValueHolder* r = panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
    if (!r) return;
    const float* t = jobTimer(*r, ht, hmt);
    if (t) localTimer = *t;
    if (held(ht)) Suspended();
    else RemoveSuspended();
    if (auto* label = timerText.get())
        label->text = eng::formatMinutesSeconds(std::floor(localTimer / 60), std::fmod(localTimer, 60.0f));
    if (localTimer > 0) return;

    localTimer = 0;
    if (auto* label = timerText.get()) label->text = "0:00";
    if (isPersonal && panel) panel->isPersonalTaskActive = false;
    StopTimer = true;
    Finished();
}

void WrokerManagerHUD::Suspended() {
    eng::SetActiveSelf(timerBackground.get(), false);
    const bool hasPicture = SuspendedWrokerManagerSprite && SuspendedWrokerManagerSprite->sprite;
    for (size_t i = 0; i < suspendedElement.size(); ++i)
        if (hasPicture || i == 0) eng::SetActiveSelf(suspendedElement[i].get(), true);
}

void WrokerManagerHUD::RemoveSuspended() {
    showAll(suspendedElement, false);
    eng::SetActiveSelf(timerBackground.get(), true);
}

void WrokerManagerHUD::Finished() {
    showAll(activeElements, false);
    showAll(suspendedElement, false);
    showAll(doneElements, true);
    cancel("DelayedExit");
    after(1.0, [this] { DelayedExit(); }, "DelayedExit");
}

void WrokerManagerHUD::DelayedExit() {
    auto* a = object().GetComponent<eng::Animator>();
    if (a && a->hasController()) a->SetTrigger("Exit");
    else EnterAnimationEnded();  // nothing to play: gone at once
}

void WrokerManagerHUD::EnterAnimationEnded() { world().Destroy(&object()); }

void WrokerManagerHUD::describe(eng::Describe<WrokerManagerHUD>& d) {
    using W = WrokerManagerHUD;
    d.field("ht", &W::ht);
    d.field("hmt", &W::hmt);
    d.field("isManager", &W::isManager);
    d.field("isPersonal", &W::isPersonal);
    d.field("StopTimer", &W::StopTimer);
    d.field("localTimer", &W::localTimer);
    d.field("activeElements", &W::activeElements);
    d.field("doneElements", &W::doneElements);
    d.field("suspendedElement", &W::suspendedElement);
    d.field("timerText", &W::timerText);
    d.field("timerBackground", &W::timerBackground);
    d.field("WorkerManagerSprite", &W::WorkerManagerSprite);
    d.field("SuspendedWrokerManagerSprite", &W::SuspendedWrokerManagerSprite);
    d.field("button", &W::button);
    d.method("Suspended", &W::Suspended);
    d.method("RemoveSuspended", &W::RemoveSuspended);
    d.method("Finished", &W::Finished);
    d.method("DelayedExit", &W::DelayedExit);
    d.method("EnterAnimationEnded", &W::EnterAnimationEnded);
}

ENG_COMPONENT(WrokerManagerHUD);

}  // namespace game
