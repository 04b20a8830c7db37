/*
 * Declares a panel that IncomePropertyScreen fills from outside. The screen calls SetHouseInfo
 * with the lasting facts of a house, then SetRentInfo with the figures that move, and then opens
 * the panel. While the panel is open the screen repeats only SetRentInfo, and it uses HouseId to
 * know which rental to read again.
 */
#pragma once
// The detail panel of one rental: the house, its lease, its money, and the buttons for what
// its state allows. The buttons go through the income property screen, except re-leasing.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace eng {
struct Image;
struct Text;
struct Button;
}  // namespace eng

namespace game {

struct FixedText;
class IncomePropertyScreen;

class HouseRentDetailLogic : public eng::Component {
public:
    std::string houseId;
    // The screen passes this reference straight into its refresh, so houseId must not change while
    // SetRentInfo runs.
    const std::string& HouseId() const { return houseId; }

    // ---- the house ----
    eng::Ref<eng::Image> img_house;
    eng::Ref<eng::Text> text_houseBaseValue;
    eng::Ref<eng::Object> obj_oneStory, obj_twoStory;
    eng::Ref<eng::Text> text_bedroomCount, text_bathroomCount, text_houseSpace, text_address;

    // ---- the lease ----
    eng::Ref<eng::Text> text_leaseTerm;
    eng::Ref<eng::Image> image_leaseProgress;
    eng::Ref<eng::Object> obj_paymentPerMonth;
    eng::Ref<eng::Text> text_paymentPerMonth;
    eng::Ref<eng::Image> image_paymentProgress;
    eng::Ref<FixedText> text_moneyCollect, text_moneyCantCollect;
    eng::Ref<eng::Text> text_buyPrice, text_repairCost, text_totalEarn;
    eng::Ref<eng::Object> obj_arrowUp, obj_arrowDown;
    eng::Ref<eng::Text> text_evictCost, text_fixEmergencyCost;

    // ---- buttons, each inside an object shown or hidden ----
    eng::Ref<eng::Button> button_breakLease, button_reLease, button_collectMoney, button_evict, button_saleRent,
        button_fixEmergency, button_speedUpFixEmergency, button_speedUpEvict, button_close;
    eng::Ref<eng::Object> obj_buttonBreakLease, obj_buttonReLease, obj_buttonCollectMoney,
        obj_buttonCantCollectMoney, obj_buttonEvict, obj_buttonSaleRent, obj_buttonFixEmergency,
        obj_buttonSpeedUpFixEmergency, obj_buttonSpeedUpEvict;

    // ---- labels ----
    eng::Ref<eng::Object> obj_evictInProgress, obj_repairInProgress, obj_evictionNotice, obj_pastDue,
        obj_emergencyRepair;
    eng::Ref<eng::Image> img_emergency;

    // As bytes this is about 47, 179, 107, a green; color_error is about 235, 87, 87, a red. The
    // rows of the income screen start from the same pair.
    eng::Color color_normal{0.184f, 0.702f, 0.42f, 1};
    eng::Color color_error{0.922f, 0.341f, 0.341f, 1};

    eng::Ref<IncomePropertyScreen> incomeProperty;

    void SetHouseInfo(std::string houseId, eng::Picture houseImage, int32_t value, HouseStyleEnum houseStyle,
                      std::string bedRoomCount, std::string bathRoomCount, std::string houseSpace,
                      std::string address);
    // The caller sends a lease progress of 0 for a free or ended rental. The payment progress
    // changes meaning with the state: time towards the next rent, the contract's progress when
    // past due, or the progress of an eviction or repair. Repair cost, earnings and value arrive
    // as 0 when the rental has no info record.
    void SetRentInfo(int32_t leaseTerm, bool isContractOver, float currentLeaseProgress, int32_t paymentPerMonth,
                     float currentPaymentProgress, int32_t moneyCollect, int32_t buyPrice, int32_t repairCost,
                     int32_t totalEarn, int32_t value, RentHouseValueChange valueChange, RentHouseStatus status,
                     int32_t gemCost);
    void Close();
    void ReLease();

    void Awake() override;

    static void describe(eng::Describe<HouseRentDetailLogic>& d);
};

}  // namespace game
