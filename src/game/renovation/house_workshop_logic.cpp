/*
 * Runs the six specs of the current house, from their gauges and buttons to the start of paid
 * work. The values come in through FillCurrentHouseValues and are redrawn by Refresh.
 * FixUpgradeButton checks that the work may start, prices the tiers, keeps the spec in st and
 * opens the tier popup; that popup sets pt, takes the money and calls PostPurchase. There st, pt
 * and the durations last set by Refresh become a timer, a gain and notifications. The house panel
 * supplies the floor area, the hired crews and the running timers.
 */
#include "game/renovation/house_workshop_logic.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_specs_applier.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/renovation/crew_suggestion_popup.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/fix_upgrade_logic.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/workshop_specs.hpp"
#include "game/rental/local_notification_manager.hpp"

namespace game {

namespace {

using WM = WrokerManager;

// Refresh, the gauges, the labels and the eligibility check loop over this list, so a spec missing
// from it would be skipped by each of them.
constexpr SpecsTimerType kSpecs[6] = {SpecsTimerType::paint, SpecsTimerType::flooring, SpecsTimerType::bathroom,
                                      SpecsTimerType::kitchen, SpecsTimerType::roof, SpecsTimerType::curb};

// Matches the name exactly, case included, and gives null for an unknown one; callers test for
// that.
const WorkshopSpec* specNamed(const std::string& name) {
    for (const WorkshopSpec& s : kWorkshopSpecs)
        if (name == s.name) return &s;
    return nullptr;
}

bool hired(CurrentActiveHouses& panel, WM kind) { return panel.IsWorkerManagerActive(kind); }

// The crew that lets the spec run beside other work: the specialist, else a handyman
// where one may stand in.
std::optional<WM> crewFor(CurrentActiveHouses& panel, const WorkshopSpec& s) {
    if (hired(panel, s.crew)) return s.crew;
    if (s.handymanToo && hired(panel, WM::handyman)) return WM::handyman;
    return std::nullopt;
}

// One step of the form d = trunc(d + d * k), in single precision as the game counts.
float reduced(float d, float k) { return std::trunc(d + d * k); }

// The fallback is static so that the reference stays valid after return; PostPurchase keeps one
// through its whole run.
InGameValuesHolder& tuning() {
    if (auto* t = InGameValuesHolder::Instance()) return *t;
    static InGameValuesHolder defaults;
    return defaults;
}

// The three base durations for a floor area; none below 1000 sq ft.
std::optional<std::array<int32_t, 3>> baseDurations(int32_t space) {
    // No result makes Refresh keep the durations it already had. Upper bounds are inclusive: 1200
    // gives 60, 120 and 180, while 1201 gives 70, 130 and 190, for standard, improved and highend
    // in that order.
    if (space < 1000) return std::nullopt;
    if (space <= 1200) return std::array<int32_t, 3>{60, 120, 180};
    if (space <= 1600) return std::array<int32_t, 3>{70, 130, 190};
    if (space <= 1900) return std::array<int32_t, 3>{80, 140, 200};
    if (space <= 2200) return std::array<int32_t, 3>{90, 150, 210};
    return std::array<int32_t, 3>{110, 170, kLongestWorkSeconds};
}

bool delayHolds(SpecsTimerType s, const GameController& gc) {
    switch (s) {
        case SpecsTimerType::flooring: return gc.isFlooringDelay;
        case SpecsTimerType::bathroom: return gc.isBathroomDelay;
        case SpecsTimerType::kitchen: return gc.isKitchenDelay;
        // Paint, roof and curb have no flag of their own and share the rain one.
        default: return gc.isRaining;
    }
}

void setPersonal(HouseBaseValueHolder& r, SpecsTimerType s) {
    switch (s) {
        case SpecsTimerType::paint: r.isPersonalPaint = true; break;
        case SpecsTimerType::flooring: r.isPersonalFlooring = true; break;
        case SpecsTimerType::bathroom: r.isPersonalBathroom = true; break;
        case SpecsTimerType::kitchen: r.isPersonalKitchen = true; break;
        case SpecsTimerType::roof: r.isPersonalRoof = true; break;
        case SpecsTimerType::curb: r.isPersonalCurb = true; break;
    }
}

}  // namespace

// The pointers lead into this component, so they serve only while it lives. A kind outside the six
// falls to curb, which is why PostPurchase turns none away before calling.
HouseWorkshopLogic::Slot HouseWorkshopLogic::slot(SpecsTimerType s) {
    switch (s) {
        case SpecsTimerType::paint: return {&paintValue, &paintButtonText, &paintGauge, &timerPaintButton, &paintMax};
        case SpecsTimerType::flooring:
            return {&flooringValue, &flooringButtonText, &flooringGauge, &timerFlooringButton, &flooringMax};
        case SpecsTimerType::bathroom:
            return {&bathroomValue, &bathroomButtonText, &bathroomGauge, &timerBathroomButton, &bathroomMax};
        case SpecsTimerType::kitchen:
            return {&kitchenValue, &kitchenButtonText, &kitchenGauge, &timerKitchenButton, &kitchenMax};
        case SpecsTimerType::roof: return {&roofValue, &roofButtonText, &roofGauge, &timerRoofButton, &roofMax};
        case SpecsTimerType::curb:
        default: return {&curbValue, &curbButtonText, &curbGauge, &timerCurbButton, &curbMax};
    }
}

// Brings timer buttons, markers and gauges up to date on each enabling; the FIX and UPGRADE labels
// are not part of Refresh.
void HouseWorkshopLogic::OnEnable() { Refresh(); }

void HouseWorkshopLogic::FillCurrentHouseValues(float _paintValue, float _flooringValue, float _bathroomValue,
                                                float _kitchenValue, float _roofValue, float _curbValue,
                                                int32_t _houseIndex) {
    // The index is kept even when the values are turned away because the panel is on another
    // house.
    houseIndex = _houseIndex;
    auto* panel = CurrentActiveHouses::Instance();
    if (!panel || _houseIndex != panel->currentHouseIndex) return;
    paintValue = _paintValue;
    flooringValue = _flooringValue;
    bathroomValue = _bathroomValue;
    kitchenValue = _kitchenValue;
    roofValue = _roofValue;
    curbValue = _curbValue;
    // Both calls read the six values, so they must follow the assignments.
    Refresh();
    UpdateButtonText();
}

void HouseWorkshopLogic::Refresh() {
    auto* panel = CurrentActiveHouses::Instance();
    for (SpecsTimerType s : kSpecs) {
        Slot sl = slot(s);
        eng::SetActiveSelf(sl.timerButton->get(), panel && panel->IsTimerActive(s));
        eng::SetActiveSelf(sl.maxMarker->get(), *sl.value >= kMaxValue);
    }
    if (panel)
        if (auto d = baseDurations(panel->space)) {
            standardRequiredTime = (*d)[0];
            improvedRequiredTime = (*d)[1];
            highendRequiredTime = (*d)[2];
        }
    ApplySpecsValue();
}

void HouseWorkshopLogic::ApplySpecsValue() {
    for (SpecsTimerType s : kSpecs) {
        Slot sl = slot(s);
        if (auto* gauge = sl.gauge->get()) gauge->ApplyCurrentValues(*sl.value);
    }
}

void HouseWorkshopLogic::UpdateButtonText() {
    const float damageMax = tuning().houseSpecsDamageMax;
    for (SpecsTimerType s : kSpecs) {
        Slot sl = slot(s);
        // A value equal to the bound still reads FIX, the same inclusive bound up to which the
        // tier popup offers standard work.
        if (auto* label = sl.label->get()) label->text = *sl.value > damageMax ? "UPGRADE" : "FIX";
    }
}

bool HouseWorkshopLogic::IsEligibleToFixUpgrade(std::string _st) {
    auto* panel = CurrentActiveHouses::Instance();
    if (!panel) return false;
    bool anyRunning = false;
    for (SpecsTimerType s : kSpecs) anyRunning = anyRunning || panel->IsTimerActive(s);
    // With nothing under way the player can always do the job personally.
    if (!anyRunning && !panel->isPersonalTaskActive) return true;

    // From here on other work is under way, so only a hired crew lets this spec start; an unknown
    // name fails without a popup.
    const WorkshopSpec* spec = specNamed(_st);
    if (!spec) return false;
    if (crewFor(*panel, *spec)) return true;
    if (eng::Object* popup = needMoreWorkers.get()) {
        popup->SetActive(true);
        if (auto* suggestion = popup->GetComponent<CrewSuggestionPopup>())
            suggestion->NeedMoreWorkersManagers(spec->missingCrew);
    }
    return false;
}

void HouseWorkshopLogic::FixUpgradeButton(std::string _wsp) {
    if (!IsEligibleToFixUpgrade(_wsp)) return;
    FixUpgradeLogic* popup = fixUpgradePopup.get();
    if (popup)
        if (auto* t = popup->title.get()) t->text = _wsp;

    const WorkshopSpec* spec = specNamed(_wsp);
    auto* panel = CurrentActiveHouses::Instance();
    if (!spec || !panel) {
        // With st at none, PostPurchase returns before starting any work.
        st = SpecsType::none;
        if (popup) popup->object().SetActive(true);
        return;
    }

    const float pm = panel->partMultiplier;
    // For a partMultiplier of 1000 the tiers cost 333, 500 and 1000. A crew adds a tenth, giving
    // 366, 550 and 1100; above the damage bound a hired arch then takes off 30 percent, giving
    // 256, 385 and 770. Each step drops the fraction before the next begins.
    float prices[3] = {std::trunc(pm / 3.0f), std::trunc(pm * 0.5f), std::trunc(pm)};
    if (crewFor(*panel, *spec))
        for (float& p : prices) p = std::trunc(p * 0.1f + p);
    const float value = *slot(spec->spec).value;
    if (value > tuning().houseSpecsDamageMax && hired(*panel, WM::arch))
        for (float& p : prices) p = std::trunc(p - p * 0.3f);
    standardPrice = static_cast<int32_t>(prices[0]);
    improvedPrice = static_cast<int32_t>(prices[1]);
    highendPrice = static_cast<int32_t>(prices[2]);

    if (popup) popup->CurrentValuesStatus_ButtonsController(value, standardPrice, improvedPrice, highendPrice);
    // PostPurchase casts this back, so no spec may share its number with SpecsType::none. It has
    // to be set before the popup can be used.
    st = static_cast<SpecsType>(spec->spec);
    if (popup) popup->object().SetActive(true);
}

void HouseWorkshopLogic::PostPurchase() {
    auto* panel = CurrentActiveHouses::Instance();
    if (st == SpecsType::none || !panel) return;
    const auto specType = static_cast<SpecsTimerType>(st);
    const WorkshopSpec& spec = workshopSpec(specType);
    const float v = *slot(specType).value;
    const InGameValuesHolder& t = tuning();
    const float D = t.houseSpecsDamageMax, S = t.houseSpecsStandardMax, I = t.houseSpecsImprovedMax;

    float d = 0;
    int32_t gain = 0;
    std::string text;
    switch (pt) {
        case PurchaseType::standard:
            d = static_cast<float>(standardRequiredTime);
            gain = static_cast<int32_t>(D);
            text = spec.fixDone;
            break;
        case PurchaseType::improved:
            d = static_cast<float>(improvedRequiredTime);
            gain = static_cast<int32_t>(v <= D ? S : D);
            text = spec.upgradeDone;
            break;
        case PurchaseType::highend:
            d = static_cast<float>(highendRequiredTime);
            gain = static_cast<int32_t>(v <= D ? I : v <= S ? S : D);
            text = spec.upgradeDone;
            break;
        case PurchaseType::none: break;
    }

    HUDManager* hud = HUDManager::Instance();
    // The same crew test as in the pricing: a crew cuts a fifth off the time, while without one
    // the work is marked personal on the house's record and gets no such cut.
    if (auto crew = crewFor(*panel, spec)) {
        // A handyman kind is passed on only when the handyman is the crew chosen.
        const HandyManType handy = *crew == WM::handyman ? spec.handyMan : HandyManType::none;
        if (hud) hud->UpdateWorkerManager(*crew, false, handy);
        d = reduced(d, -0.2f);
    } else {
        if (hud) hud->UpdateWorkerManager(spec.crew, true, HandyManType::none);
        if (auto* r = panel->currentHouseBaseValueHolderScript.get()) setPersonal(*r, specType);
    }

    const bool indoor = specType == SpecsTimerType::flooring || specType == SpecsTimerType::bathroom ||
                        specType == SpecsTimerType::kitchen;
    // These cuts apply with or without a crew for the spec, and paint and roof get none. Each one
    // truncates: a standard curb job of 60 with a crew, landscapearch and arch goes to 48, 33 and
    // then 24, where one combined cut would give 25.
    if (indoor && hired(*panel, WM::arch)) d = reduced(d, -0.25f);
    if (specType == SpecsTimerType::curb) {
        if (hired(*panel, WM::landscapearch)) d = reduced(d, -0.3f);
        if (hired(*panel, WM::arch)) d = reduced(d, -0.25f);
    }

    // Comes after the cuts, so that the messages and the timer below get the same duration.
    if (auto* notes = LocalNotificationManager::Instance()) {
        notes->CreateNotification(text, d, "");
        const char* second =
            panel->IsThisBuyerRequest(spec.request) ? "You have a new offer!" : "The value of your house went up!";
        // Skipped when a notification with this text already exists, so several jobs do not pile
        // it up; the message about the finished work has no such check.
        if (!notes->HasNotification(second)) notes->CreateNotification(second, d, "");
    }

    panel->InitSpecsTimer(specType, static_cast<int32_t>(d), gain);
    // Shown directly, as nothing here calls Refresh after the timer starts.
    eng::SetActiveSelf(slot(specType).timerButton->get(), true);

    // Comes last, so the timer is already set when a delay in force brings up the popup.
    if (auto* gc = GameController::Instance(); gc && delayHolds(specType, *gc)) gc->DisplayRainPopup();
}

void HouseWorkshopLogic::describe(eng::Describe<HouseWorkshopLogic>& d) {
    using W = HouseWorkshopLogic;
    d.field("paintValue", &W::paintValue);
    d.field("flooringValue", &W::flooringValue);
    d.field("bathroomValue", &W::bathroomValue);
    d.field("kitchenValue", &W::kitchenValue);
    d.field("roofValue", &W::roofValue);
    d.field("curbValue", &W::curbValue);
    d.field("houseIndex", &W::houseIndex);
    d.field("st", &W::st);
    d.field("pt", &W::pt);
    d.field("standardPrice", &W::standardPrice);
    d.field("improvedPrice", &W::improvedPrice);
    d.field("highendPrice", &W::highendPrice);
    d.field("standardRequiredTime", &W::standardRequiredTime);
    d.field("improvedRequiredTime", &W::improvedRequiredTime);
    d.field("highendRequiredTime", &W::highendRequiredTime);
    d.field("paintButtonText", &W::paintButtonText);
    d.field("flooringButtonText", &W::flooringButtonText);
    d.field("bathroomButtonText", &W::bathroomButtonText);
    d.field("kitchenButtonText", &W::kitchenButtonText);
    d.field("roofButtonText", &W::roofButtonText);
    d.field("curbButtonText", &W::curbButtonText);
    d.field("paintGauge", &W::paintGauge);
    d.field("flooringGauge", &W::flooringGauge);
    d.field("bathroomGauge", &W::bathroomGauge);
    d.field("kitchenGauge", &W::kitchenGauge);
    d.field("roofGauge", &W::roofGauge);
    d.field("curbGauge", &W::curbGauge);
    d.field("timerPaintButton", &W::timerPaintButton);
    d.field("timerFlooringButton", &W::timerFlooringButton);
    d.field("timerBathroomButton", &W::timerBathroomButton);
    d.field("timerKitchenButton", &W::timerKitchenButton);
    d.field("timerRoofButton", &W::timerRoofButton);
    d.field("timerCurbButton", &W::timerCurbButton);
    d.field("paintTimerText", &W::paintTimerText);
    d.field("flooringTimerText", &W::flooringTimerText);
    d.field("bathroomTimerText", &W::bathroomTimerText);
    d.field("kitchenTimerText", &W::kitchenTimerText);
    d.field("roofTimerText", &W::roofTimerText);
    d.field("curbTimerText", &W::curbTimerText);
    // Keeps the member's own spelling, Pasue, where the other five end in Pause.
    d.field("timerPaintButtonPasue", &W::timerPaintButtonPasue);
    d.field("timerFlooringButtonPause", &W::timerFlooringButtonPause);
    d.field("timerBathroomButtonPause", &W::timerBathroomButtonPause);
    d.field("timerKitchenButtonPause", &W::timerKitchenButtonPause);
    d.field("timerRoofButtonPause", &W::timerRoofButtonPause);
    d.field("timerCurbButtonPause", &W::timerCurbButtonPause);
    d.field("paintMax", &W::paintMax);
    d.field("flooringMax", &W::flooringMax);
    d.field("bathroomMax", &W::bathroomMax);
    d.field("kitchenMax", &W::kitchenMax);
    d.field("roofMax", &W::roofMax);
    d.field("curbMax", &W::curbMax);
    d.field("fixUpgradePopup", &W::fixUpgradePopup);
    d.field("needMoreWorkers", &W::needMoreWorkers);
    d.method("FillCurrentHouseValues", &W::FillCurrentHouseValues);
    d.method("Refresh", &W::Refresh);
    d.method("ApplySpecsValue", &W::ApplySpecsValue);
    d.method("UpdateButtonText", &W::UpdateButtonText);
    d.method("FixUpgradeButton", &W::FixUpgradeButton);
    d.method("IsEligibleToFixUpgrade", &W::IsEligibleToFixUpgrade);
    d.method("PostPurchase", &W::PostPurchase);
}

ENG_COMPONENT(HouseWorkshopLogic);

}  // namespace game
