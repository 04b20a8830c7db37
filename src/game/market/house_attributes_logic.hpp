#pragma once
// One entry of the listing of houses for sale: shows the house generation made, opens its
// details and buys it. Buying asks for the house's purpose; the choice spends the price and
// turns the entry into a house in progress, both kept until the backend has them.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "game/common/enums.hpp"
#include "game/common/house_objective_result.hpp"
#include "game/market/paid_purchase.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace game {

class HouseDetailsAttributesLogic;

class HouseAttributesLogic : public eng::Component {
public:
    using houseValueStatus = game::houseValueStatus;

    int32_t price = 0;
    std::string houseID;
    float partMultiplier = 0;
    int32_t space = 0;
    float paintValue = 0, flooringValue = 0, bathroomValue = 0, kitchenValue = 0, roofValue = 0, curbValue = 0;
    houseValueStatus hvs = houseValueStatus::normal;

    eng::Ref<eng::Image> houseImage;
    eng::Ref<eng::Text> housePrice, bedroomsCount, BathroomsCount, houseSpace, houseAddress;
    eng::Ref<eng::Object> houseStyleOneStory, houseStyleTwoStories;
    eng::Ref<eng::Object> foreclosureBanner;
    eng::Ref<eng::Object> shortsaleBanner;
    eng::Ref<eng::Object> miniLoading, noMoneyPopup, errorPopup;
    eng::Ref<eng::Object> houseListingScreen, houseDetailsScreen, houseObjectiveScreen;
    eng::Ref<HouseDetailsAttributesLogic> houseDetailsAttributesScript;
    // The house-base template; looked up by its "houseBase" tag when not set.
    eng::Ref<eng::Object> houseBaseTemplate;
    eng::Ref<eng::Object> houseParent;

    static constexpr double kDestroyAfterPurchaseSeconds = 0.7;

    void Start() override;

    void FillHouseAttributes(eng::Picture _houseImage, int32_t _housePrice, std::string _houseID, bool _isOneStory,
                             std::string _bedroomsCount, std::string _bathroomsCount, std::string _houseSpace,
                             std::string _houseAddress, houseValueStatus _valueStatus, float _paintValue,
                             float _flooringValue, float _bathroomValue, float _kitchenValue, float _roofValue,
                             float _curbValue, float _partMultiplier, int32_t _space);
    void BuyHouseButton();
    void HouseDetailsButton();
    // The cash suffices: hand the house to the purpose screen.
    void HouseBoughtSuccess();
    void FinilizePurchase(HouseObjectiveResult objective);

    // Takes up a purchase an older version paid for before its purpose was chosen: the entry
    // becomes that house and asks for its purpose again, spending nothing.
    void ResumePaidPurchase(const PaidPurchase& paid);

    static void describe(eng::Describe<HouseAttributesLogic>& d);

private:
    bool resumed = false;  // paid in an earlier run: the entry never stood in this listing

    // True when the player's cash pays the price; otherwise shows why not.
    bool cashCovers();
    // Shows the house and takes its values; a purchase note holds all that an entry is.
    void show(eng::Picture picture, const PaidPurchase& house);
    HouseDetailsAttributesLogic* details();
    eng::Object* houseBaseObject();
};

}  // namespace game
