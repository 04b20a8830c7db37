/*
 * Shows one rental house and turns its buttons into actions. Awake wires the buttons once; most of
 * them forward an action with the current `houseId` to the income property screen, while re-lease
 * goes straight to PlayerRentHouseLogic and close is handled here. SetHouseInfo stores the id and
 * the fixed facts, and SetRentInfo derives bars, buttons and notices from the rental's status.
 * SetHouseInfo has to come first for a new house, because both the button actions and the
 * emergency picture depend on the id it stores.
 */
#include "game/rental/house_rent_detail_logic.hpp"

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/rental/income_property_screen.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/fixed_text.hpp"

namespace game {

void HouseRentDetailLogic::Awake() {
    using A = IncomePropertyScreen_HouseUIActionEnum;
    // Each entry pairs a button slot with the action it sends. Pointers to the slots avoid copying
    // the Refs; the array is needed only while Awake runs.
    const std::pair<eng::Ref<eng::Button>*, A> forwarded[] = {
        {&button_saleRent, A::SaleRent},         {&button_breakLease, A::BreakLease},
        {&button_collectMoney, A::CollectMoney}, {&button_evict, A::Evict},
        {&button_speedUpEvict, A::SpeedUpEvict}, {&button_fixEmergency, A::FixEmergency},
        {&button_speedUpFixEmergency, A::SpeedUpFixEmergency},
    };
    // Unset buttons are skipped. The action is copied into the lambda by `a = action`, because the
    // loop variable is gone by the time of a click and C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [button, action] : forwarded)
        if (auto* b = button->get())
            b->onClick.AddListener([this, a = action] {
                // Screen and id are read at the click, not at wiring time, so a panel filled again
                // for another house acts on that one without new listeners.
                if (auto* screen = incomeProperty.get()) screen->OnHouseUIAction(houseId, a);
            });
    if (auto* b = button_reLease.get()) b->onClick.AddListener([this] { ReLease(); });
    if (auto* b = button_close.get()) b->onClick.AddListener([this] { Close(); });
}

void HouseRentDetailLogic::SetHouseInfo(std::string _houseId, eng::Picture houseImage, int32_t value,
                                        HouseStyleEnum houseStyle, std::string bedRoomCount,
                                        std::string bathRoomCount, std::string houseSpace, std::string address) {
    (void)value;
    // Kept for the button actions, ReLease and the emergency picture in SetRentInfo.
    houseId = std::move(_houseId);
    if (auto* img = img_house.get()) img->sprite = std::move(houseImage);
    // Both objects are set on every call, so the symbol of the previous house cannot linger.
    eng::SetActiveSelf(obj_oneStory.get(), houseStyle == HouseStyleEnum::OneStory);
    eng::SetActiveSelf(obj_twoStory.get(), houseStyle == HouseStyleEnum::TwoStory);
    if (auto* t = text_bedroomCount.get()) t->text = std::move(bedRoomCount);
    if (auto* t = text_bathroomCount.get()) t->text = std::move(bathRoomCount);
    if (auto* t = text_houseSpace.get()) t->text = std::move(houseSpace);
    if (auto* t = text_address.get()) t->text = std::move(address);
}

// Each status-driven object is switched on or off on every call, so nothing depends on the status
// shown before.
void HouseRentDetailLogic::SetRentInfo(int32_t leaseTerm, bool isContractOver, float currentLeaseProgress,
                                       int32_t paymentPerMonth, float currentPaymentProgress, int32_t moneyCollect,
                                       int32_t buyPrice, int32_t repairCost, int32_t totalEarn, int32_t value,
                                       RentHouseValueChange valueChange, RentHouseStatus s, int32_t gemCost) {
    (void)isContractOver;
    using S = RentHouseStatus;
    if (auto* t = text_leaseTerm.get()) t->text = fmt::format("{0} Year(s)", leaseTerm);
    if (auto* bar = image_leaseProgress.get()) {
        bar->SetFillAmount(currentLeaseProgress);
        // The comparisons bind tighter than `?:`, so either status selects the error colour. An
        // emergency leaves this bar normal, unlike the payment bar below.
        bar->color = s == S::PAST_DUE || s == S::IS_EVICT ? color_error : color_normal;
    }
    // The statuses that count as undisturbed. With NEED_EMERGENCY_REPAIR this is false: the
    // payment bar takes the error colour and the house picture turns grey, while the lease bar
    // stays normal.
    const bool paying = s == S::IS_RENTED || s == S::FREE || s == S::IS_ENDED;
    if (auto* bar = image_paymentProgress.get()) {
        bar->SetFillAmount(currentPaymentProgress);
        bar->color = paying ? color_normal : color_error;
    }
    // SetHouseInfo swaps only the sprite, so the grey of the last status stays until this line
    // runs.
    if (auto* img = img_house.get()) img->gray = !paying;

    // Each status brings up its own buttons: the first five here belong to one status each, and an
    // ended lease offers both re-lease and sale.
    eng::SetActiveSelf(obj_buttonBreakLease.get(), s == S::IS_RENTED);
    eng::SetActiveSelf(obj_buttonEvict.get(), s == S::PAST_DUE);
    eng::SetActiveSelf(obj_buttonSpeedUpEvict.get(), s == S::IS_EVICT);
    eng::SetActiveSelf(obj_buttonFixEmergency.get(), s == S::NEED_EMERGENCY_REPAIR);
    eng::SetActiveSelf(obj_buttonSpeedUpFixEmergency.get(), s == S::IS_EMERGENCY_REPAIR);
    eng::SetActiveSelf(obj_buttonReLease.get(), s == S::IS_ENDED);
    eng::SetActiveSelf(obj_buttonSaleRent.get(), s == S::IS_ENDED);
    // Collecting depends on the amount alone, not on the status, so money already earned can be
    // collected even during an eviction or after the lease has ended. At 0 the other object takes
    // the button's place.
    eng::SetActiveSelf(obj_buttonCollectMoney.get(), moneyCollect > 0);
    eng::SetActiveSelf(obj_buttonCantCollectMoney.get(), moneyCollect == 0);

    eng::SetActiveSelf(obj_evictInProgress.get(), s == S::IS_EVICT);
    eng::SetActiveSelf(obj_repairInProgress.get(), s == S::IS_EMERGENCY_REPAIR);
    // The monthly payment gives way while one of the two progress objects above is shown.
    eng::SetActiveSelf(obj_paymentPerMonth.get(), s != S::IS_EVICT && s != S::IS_EMERGENCY_REPAIR);

    // An ended lease earns nothing, so the label shows 0 whatever `paymentPerMonth` holds; the
    // label for money not yet collectable below follows the same rule.
    if (auto* t = text_paymentPerMonth.get())
        t->text = s == S::IS_ENDED ? std::string("0 / Month") : eng::formatN0(paymentPerMonth) + " / Month";
    if (auto* t = text_moneyCantCollect.get())
        t->text(s == S::IS_ENDED ? std::string("0") : eng::formatN0(paymentPerMonth));

    // Covers both the reported emergency and the repair under way, so picture and block stay up
    // until the repair ends.
    const bool emergency = s == S::NEED_EMERGENCY_REPAIR || s == S::IS_EMERGENCY_REPAIR;
    eng::SetActiveSelf(obj_emergencyRepair.get(), emergency);
    // The rental logic is asked for the picture only during an emergency, by the stored `houseId`.
    // At other times the old picture stays in the image while its block is hidden.
    if (emergency)
        if (auto* img = img_emergency.get(); img && PlayerRentHouseLogic::Instance())
            img->sprite = PlayerRentHouseLogic::Instance()->GetRentHouseEmergencyInfo(houseId).image;
    eng::SetActiveSelf(obj_evictionNotice.get(), s == S::IS_EVICT);
    eng::SetActiveSelf(obj_pastDue.get(), s == S::PAST_DUE);

    if (auto* t = text_houseBaseValue.get()) t->text = eng::formatN0(value);
    if (auto* t = text_moneyCollect.get()) t->text(eng::formatN0(moneyCollect));
    if (auto* t = text_buyPrice.get()) t->text = eng::formatN0(buyPrice);
    if (auto* t = text_repairCost.get()) t->text = eng::formatN0(repairCost);
    if (auto* t = text_totalEarn.get()) t->text = eng::formatN0(totalEarn);
    // Any value other than UP or DOWN hides both arrows.
    eng::SetActiveSelf(obj_arrowUp.get(), valueChange == RentHouseValueChange::UP);
    eng::SetActiveSelf(obj_arrowDown.get(), valueChange == RentHouseValueChange::DOWN);
    // One gem cost fills both labels. The status is either IS_EVICT or IS_EMERGENCY_REPAIR, not
    // both, so only one of the two speed-up buttons is on show at a time.
    if (auto* t = text_evictCost.get()) t->text = std::to_string(gemCost);
    if (auto* t = text_fixEmergencyCost.get()) t->text = std::to_string(gemCost);
}

// Reached from the close button wired in Awake and also registered by name in describe.
void HouseRentDetailLogic::Close() {
    // The panel may be the content of a popup: the popup is what closes.
    if (auto* closer = object().GetComponentInParent<ClosingScript>()) closer->ClosePopup();
    else object().SetActive(false);
}

void HouseRentDetailLogic::ReLease() {
    // Bypasses the income property screen, unlike the forwarded actions, and leaves the panel's
    // own display unchanged.
    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->ReLease(houseId);
}

// Of the methods only Close and ReLease are registered by name; the forwarded buttons get their
// listeners in Awake.
void HouseRentDetailLogic::describe(eng::Describe<HouseRentDetailLogic>& d) {
    using H = HouseRentDetailLogic;
    d.field("houseId", &H::houseId);
    d.field("img_house", &H::img_house);
    d.field("text_houseBaseValue", &H::text_houseBaseValue);
    d.field("obj_oneStory", &H::obj_oneStory);
    d.field("obj_twoStory", &H::obj_twoStory);
    d.field("text_bedroomCount", &H::text_bedroomCount);
    d.field("text_bathroomCount", &H::text_bathroomCount);
    d.field("text_houseSpace", &H::text_houseSpace);
    d.field("text_address", &H::text_address);
    d.field("text_leaseTerm", &H::text_leaseTerm);
    d.field("image_leaseProgress", &H::image_leaseProgress);
    d.field("obj_paymentPerMonth", &H::obj_paymentPerMonth);
    d.field("text_paymentPerMonth", &H::text_paymentPerMonth);
    d.field("image_paymentProgress", &H::image_paymentProgress);
    d.field("text_moneyCollect", &H::text_moneyCollect);
    d.field("text_moneyCantCollect", &H::text_moneyCantCollect);
    d.field("text_buyPrice", &H::text_buyPrice);
    d.field("text_repairCost", &H::text_repairCost);
    d.field("text_totalEarn", &H::text_totalEarn);
    d.field("obj_arrowUp", &H::obj_arrowUp);
    d.field("obj_arrowDown", &H::obj_arrowDown);
    d.field("text_evictCost", &H::text_evictCost);
    d.field("text_fixEmergencyCost", &H::text_fixEmergencyCost);
    d.field("button_breakLease", &H::button_breakLease);
    d.field("button_reLease", &H::button_reLease);
    d.field("button_collectMoney", &H::button_collectMoney);
    d.field("button_evict", &H::button_evict);
    d.field("button_saleRent", &H::button_saleRent);
    d.field("button_fixEmergency", &H::button_fixEmergency);
    d.field("button_speedUpFixEmergency", &H::button_speedUpFixEmergency);
    d.field("button_speedUpEvict", &H::button_speedUpEvict);
    d.field("button_close", &H::button_close);
    d.field("obj_buttonBreakLease", &H::obj_buttonBreakLease);
    d.field("obj_buttonReLease", &H::obj_buttonReLease);
    d.field("obj_buttonCollectMoney", &H::obj_buttonCollectMoney);
    d.field("obj_buttonCantCollectMoney", &H::obj_buttonCantCollectMoney);
    d.field("obj_buttonEvict", &H::obj_buttonEvict);
    d.field("obj_buttonSaleRent", &H::obj_buttonSaleRent);
    d.field("obj_buttonFixEmergency", &H::obj_buttonFixEmergency);
    d.field("obj_buttonSpeedUpFixEmergency", &H::obj_buttonSpeedUpFixEmergency);
    d.field("obj_buttonSpeedUpEvict", &H::obj_buttonSpeedUpEvict);
    d.field("obj_evictInProgress", &H::obj_evictInProgress);
    d.field("obj_repairInProgress", &H::obj_repairInProgress);
    d.field("obj_evictionNotice", &H::obj_evictionNotice);
    d.field("obj_pastDue", &H::obj_pastDue);
    d.field("obj_emergencyRepair", &H::obj_emergencyRepair);
    d.field("img_emergency", &H::img_emergency);
    d.field("color_normal", &H::color_normal);
    d.field("color_error", &H::color_error);
    d.field("incomeProperty", &H::incomeProperty);
    d.method("Close", &H::Close);
    d.method("ReLease", &H::ReLease);
}

ENG_COMPONENT(HouseRentDetailLogic);

}  // namespace game
