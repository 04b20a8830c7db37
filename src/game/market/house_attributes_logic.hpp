#pragma once
// One entry of the listing of houses for sale: what it costs, how it is priced and the
// labels and banners that show it.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/common/enums.hpp"

namespace eng {
struct Text;
}

namespace game {

class HouseAttributesLogic : public eng::Component {
public:
    using houseValueStatus = game::houseValueStatus;

    int32_t price = 0;
    std::string houseID;
    houseValueStatus hvs = houseValueStatus::normal;
    eng::Ref<eng::Text> housePrice;
    eng::Ref<eng::Object> foreclosureBanner;
    eng::Ref<eng::Object> shortsaleBanner;

    static void describe(eng::Describe<HouseAttributesLogic>& d) {
        d.field("price", &HouseAttributesLogic::price);
        d.field("houseID", &HouseAttributesLogic::houseID);
        d.field("hvs", &HouseAttributesLogic::hvs);
        d.field("housePrice", &HouseAttributesLogic::housePrice);
        d.field("foreclosureBanner", &HouseAttributesLogic::foreclosureBanner);
        d.field("shortsaleBanner", &HouseAttributesLogic::shortsaleBanner);
    }
};

}  // namespace game
