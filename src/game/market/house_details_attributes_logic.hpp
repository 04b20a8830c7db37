#pragma once
// The details screen of a listing entry: the same house with a gauge for each of its six
// specs, and a buy button that buys the entry shown.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace game {

class HouseAttributesLogic;

class HouseDetailsAttributesLogic : public eng::Component {
public:
    eng::Ref<eng::Image> D_houseImage;
    eng::Ref<eng::Text> D_housePrice;
    eng::Ref<eng::Object> D_houseStyleOneStory, D_houseStyleTwoStories;
    eng::Ref<eng::Text> D_bedroomsCount, D_BathroomsCount, D_houseSpace, D_houseAddress;
    eng::Ref<eng::Object> D_foreclosureBanner, D_shortsaleBanner;
    float D_paintValue = 0, D_flooringValue = 0, D_bathroomValue = 0, D_kitchenValue = 0, D_roofValue = 0,
          D_curbValue = 0;
    // The six gauges, in spec order; each carries a HouseSpecsApplier.
    eng::Ref<eng::Object> paint, flooring, bathroom, kitchen, roof, curb;
    int32_t D_price = 0;
    std::string D_houseID;
    eng::Ref<HouseAttributesLogic> currentHouseObjectHolder;

    void OnEnable() override;

    void BuyHouseButton();
    void ApplySpecsValue();
    void ResetValues();

    static void describe(eng::Describe<HouseDetailsAttributesLogic>& d);
};

}  // namespace game
