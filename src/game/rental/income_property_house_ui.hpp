#pragma once
// One row of the income property screen: a rental's picture, value and trend, the rent waiting,
// a progress bar and the one action its state offers.
#include <cstdint>
#include <functional>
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

enum class IncomePropertyScreen_HouseUIActionEnum : int32_t {
    Detail = 0,
    Evict = 1,
    BreakLease = 2,
    SpeedUpEvict = 3,
    CollectMoney = 4,
    SaleRent = 5,
    FixEmergency = 6,
    SpeedUpFixEmergency = 7,
};

class IncomePropertyScreen_HouseUI : public eng::Component {
public:
    using Action = IncomePropertyScreen_HouseUIActionEnum;
    using Callback = std::function<void(const std::string&, Action)>;

    std::string houseId;
    RentHouseStatus status = RentHouseStatus::IS_RENTED;
    // What the row last showed, for sorting.
    int32_t moneyCollect = 0;
    int32_t houseValue = 0;
    Callback callback;

    eng::Ref<eng::Image> img_house;
    eng::Ref<FixedText> text_collectMoney;
    eng::Ref<eng::Text> text_houseValue;
    eng::Ref<eng::Image> img_timeFill;
    eng::Color color_normal{0.184f, 0.702f, 0.42f, 1};
    eng::Color color_error{0.922f, 0.341f, 0.341f, 1};
    eng::Ref<eng::Text> text_evictCost, text_fixEmergencyCost;

    eng::Ref<eng::Button> button_detail, button_breakLease, button_saleRent, button_evict, button_speedUpEvict,
        button_fixEmergency, button_speedUpFixEmergency, button_collectMoney;
    eng::Ref<eng::Object> obj_breakLease, obj_saleRent, obj_evict, obj_speedUpEvict, obj_fixEmergency,
        obj_speedUpFixEmergency, obj_collectMoney;
    eng::Ref<eng::Object> obj_cantCollectMoney;
    eng::Ref<eng::Text> text_cantCollectMoney;
    eng::Ref<eng::Object> obj_pastDue, obj_evictionNotice, obj_emergencyRepair;
    eng::Ref<eng::Image> img_emergency;
    eng::Ref<eng::Object> obj_arrowUp, obj_arrowDown;

    void SetInfo(std::string houseId, bool isContractEnded, eng::Picture houseImage, int32_t houseValue,
                 RentHouseValueChange houseValueChange, int32_t moneyCollect, int32_t paymentPerMonth,
                 bool canCollectMoney, float timeProgress, RentHouseStatus status, int32_t gemCost);
    void SetActionsCallback(Callback cb) { callback = std::move(cb); }

    void Awake() override;

    static void describe(eng::Describe<IncomePropertyScreen_HouseUI>& d);

private:
    void fire(Action a);
};

// A rental whose tenant is in trouble or gone is drawn gray with a red bar.
bool RentStatusInTrouble(RentHouseStatus s);

}  // namespace game
