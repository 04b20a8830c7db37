#pragma once
// The offer banner over the game screen: the best offer of the current house, sliding in and
// out on its animator.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace game {

class OfferAttributesLogic;

class OfferHUD : public eng::Component {
public:
    static OfferHUD* Instance();

    std::string houseId;
    float offerPrice = 0;
    eng::Ref<OfferAttributesLogic> referncedObject;
    eng::Picture buyerSpriteHolder;
    std::vector<eng::Picture> buyersImages;  // every buyer picture, set on the screen
    eng::Ref<eng::Image> buyerImage;
    eng::Ref<eng::Text> offerPriceText;

    void Awake() override;
    void OnDestroy() override;

    static constexpr double kEnterDelay = 1.5;

    // A new best offer: the banner slides out and comes back with it, unless the house is
    // rented already.
    void SwitchValues(std::string _houseId, std::string _buyerImageName, int32_t _offerPrice,
                      OfferAttributesLogic* _reference);
    void DelayedEnter();
    // A sale price as the banner reads it: millions with one decimal and "M", else in full.
    static std::string PriceText(float price);
    // A tenant's offer: the monthly rent it stands for.
    static std::string RentPriceText(float price);
    // Slides the banner out (the tall-screen layout has its own pair of parameters).
    void CloseButton();
    // The accept button: the card whose offer is shown takes it.
    void AcceptOffer();

    static void describe(eng::Describe<OfferHUD>& d);
};

}  // namespace game
