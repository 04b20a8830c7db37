/*
 * Draws one rental as a row and reports presses on its buttons. Awake ties each button to an
 * action, and fire hands that action with the row's houseId to the callback its owner has set.
 * SetInfo takes ready figures from the owner and sets texts, colors and visible buttons from them.
 * It also stores the status, rent and value, which the owner's sorting reads later.
 */
#include "game/rental/income_property_house_ui.hpp"

#include "engine/format.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/ui/fixed_text.hpp"

namespace game {

// An ended lease is not trouble: it keeps the normal look although there is no rent running. A
// status missing from the list falls to the default and also looks normal.
bool RentStatusInTrouble(RentHouseStatus s) {
    switch (s) {
        case RentHouseStatus::PAST_DUE:
        case RentHouseStatus::IS_EVICT:
        case RentHouseStatus::NEED_EMERGENCY_REPAIR:
        case RentHouseStatus::IS_EMERGENCY_REPAIR:
        case RentHouseStatus::TENANT_BREAK_LEASE:
            return true;
        default:
            return false;
    }
}

// AddListener adds to what is there, so this must run once per row; a second run would fire each
// action twice. The table holds pointers to the members, and a button that is not set is skipped.
void IncomePropertyScreen_HouseUI::Awake() {
    const std::pair<eng::Ref<eng::Button>*, Action> bindings[] = {
        {&button_detail, Action::Detail},
        {&button_evict, Action::Evict},
        {&button_speedUpEvict, Action::SpeedUpEvict},
        {&button_breakLease, Action::BreakLease},
        {&button_collectMoney, Action::CollectMoney},
        {&button_saleRent, Action::SaleRent},
        {&button_fixEmergency, Action::FixEmergency},
        {&button_speedUpFixEmergency, Action::SpeedUpFixEmergency},
    };
    for (const auto& [button, action] : bindings)
        if (auto* b = button->get()) b->onClick.AddListener([this, a = action] { fire(a); });
}

// houseId is read at the moment of the press, so the listeners from Awake stay right after SetInfo
// gives the row another rental. Until a callback is set, presses do nothing.
void IncomePropertyScreen_HouseUI::fire(Action a) {
    // A copy: the action may rebuild the rows, this one included.
    if (Callback cb = callback) cb(houseId, a);
}

// The id comes by value because a refresh passes the row's own houseId back in. Every object is
// switched both on and off here, so a row can go from one state to another without a reset in
// between.
void IncomePropertyScreen_HouseUI::SetInfo(std::string _houseId, bool isContractEnded, eng::Picture houseImage,
                                           int32_t _houseValue, RentHouseValueChange houseValueChange,
                                           int32_t _moneyCollect, int32_t paymentPerMonth, bool canCollectMoney,
                                           float timeProgress, RentHouseStatus _status, int32_t gemCost) {
    (void)isContractEnded;
    status = _status;
    houseId = std::move(_houseId);
    moneyCollect = _moneyCollect;
    houseValue = _houseValue;
    using S = RentHouseStatus;
    const bool trouble = RentStatusInTrouble(status);
    if (auto* img = img_house.get()) {
        img->sprite = std::move(houseImage);
        img->gray = trouble;
    }
    if (auto* t = text_collectMoney.get()) t->text(eng::formatN0(moneyCollect));
    // This is the label for when nothing can be collected: it shows the monthly rent, or 0 once
    // the lease has ended.
    if (auto* t = text_cantCollectMoney.get())
        t->text = status == S::IS_ENDED ? std::string("0") : eng::formatN0(paymentPerMonth);
    if (auto* t = text_houseValue.get()) t->text = eng::formatN0(houseValue);
    if (auto* bar = img_timeFill.get()) {
        bar->SetFillAmount(timeProgress);
        bar->color = trouble ? color_error : color_normal;
    }
    // A rental has one gem cost at a time, for its current state, so both labels can take it
    // without a check.
    if (auto* t = text_evictCost.get()) t->text = std::to_string(gemCost);
    if (auto* t = text_fixEmergencyCost.get()) t->text = std::to_string(gemCost);

    const bool emergency = status == S::NEED_EMERGENCY_REPAIR || status == S::IS_EMERGENCY_REPAIR;
    // At most one of these six buttons shows. PAST_DUE, for example, shows evict with the past due
    // label; once the status is IS_EVICT, the speed-up button and the eviction notice replace
    // them. TENANT_BREAK_LEASE shows none of the six.
    eng::SetActiveSelf(obj_breakLease.get(), status == S::IS_RENTED);
    eng::SetActiveSelf(obj_evict.get(), status == S::PAST_DUE);
    eng::SetActiveSelf(obj_speedUpEvict.get(), status == S::IS_EVICT);
    eng::SetActiveSelf(obj_saleRent.get(), status == S::IS_ENDED);
    eng::SetActiveSelf(obj_fixEmergency.get(), status == S::NEED_EMERGENCY_REPAIR);
    eng::SetActiveSelf(obj_speedUpFixEmergency.get(), status == S::IS_EMERGENCY_REPAIR);
    eng::SetActiveSelf(obj_pastDue.get(), status == S::PAST_DUE);
    eng::SetActiveSelf(obj_evictionNotice.get(), status == S::IS_EVICT);
    eng::SetActiveSelf(obj_emergencyRepair.get(), emergency);
    if (emergency)
        if (auto* img = img_emergency.get(); img && PlayerRentHouseLogic::Instance())
            img->sprite = PlayerRentHouseLogic::Instance()->GetRentHouseEmergencyInfo(houseId).image;

    // Collecting depends on the money and not on the status, so an ended or past due rental can
    // still offer its waiting rent.
    eng::SetActiveSelf(obj_collectMoney.get(), canCollectMoney);
    eng::SetActiveSelf(obj_cantCollectMoney.get(), !canCollectMoney);
    // A value change that is neither UP nor DOWN hides both arrows.
    eng::SetActiveSelf(obj_arrowUp.get(), houseValueChange == RentHouseValueChange::UP);
    eng::SetActiveSelf(obj_arrowDown.get(), houseValueChange == RentHouseValueChange::DOWN);
}

void IncomePropertyScreen_HouseUI::describe(eng::Describe<IncomePropertyScreen_HouseUI>& d) {
    using U = IncomePropertyScreen_HouseUI;
    d.field("houseId", &U::houseId);
    d.field("status", &U::status);
    // This and houseValue are written again by each SetInfo, so they need no stored value.
    d.field("moneyCollect", &U::moneyCollect).notStored();
    d.field("houseValue", &U::houseValue).notStored();
    d.field("img_house", &U::img_house);
    d.field("text_collectMoney", &U::text_collectMoney);
    d.field("text_houseValue", &U::text_houseValue);
    d.field("img_timeFill", &U::img_timeFill);
    d.field("color_normal", &U::color_normal);
    d.field("color_error", &U::color_error);
    d.field("text_evictCost", &U::text_evictCost);
    d.field("text_fixEmergencyCost", &U::text_fixEmergencyCost);
    d.field("button_detail", &U::button_detail);
    d.field("button_breakLease", &U::button_breakLease);
    d.field("button_saleRent", &U::button_saleRent);
    d.field("button_evict", &U::button_evict);
    d.field("button_speedUpEvict", &U::button_speedUpEvict);
    d.field("button_fixEmergency", &U::button_fixEmergency);
    d.field("button_speedUpFixEmergency", &U::button_speedUpFixEmergency);
    d.field("button_collectMoney", &U::button_collectMoney);
    d.field("obj_breakLease", &U::obj_breakLease);
    d.field("obj_saleRent", &U::obj_saleRent);
    d.field("obj_evict", &U::obj_evict);
    d.field("obj_speedUpEvict", &U::obj_speedUpEvict);
    d.field("obj_fixEmergency", &U::obj_fixEmergency);
    d.field("obj_speedUpFixEmergency", &U::obj_speedUpFixEmergency);
    d.field("obj_collectMoney", &U::obj_collectMoney);
    d.field("obj_cantCollectMoney", &U::obj_cantCollectMoney);
    d.field("text_cantCollectMoney", &U::text_cantCollectMoney);
    d.field("obj_pastDue", &U::obj_pastDue);
    d.field("obj_evictionNotice", &U::obj_evictionNotice);
    d.field("obj_emergencyRepair", &U::obj_emergencyRepair);
    d.field("img_emergency", &U::img_emergency);
    d.field("obj_arrowUp", &U::obj_arrowUp);
    d.field("obj_arrowDown", &U::obj_arrowDown);
}

ENG_COMPONENT(IncomePropertyScreen_HouseUI);

}  // namespace game
