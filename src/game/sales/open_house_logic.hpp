#pragma once
// The open house screen: the buyers of the current house as offer cards.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace game {

class OfferAttributesLogic;

class OpenHouseLogic : public eng::Component {
public:
    static OpenHouseLogic* Instance();

    std::vector<eng::Picture> BuyersImages;       // every buyer picture, set on the screen
    std::vector<eng::Picture> BuyersImagesClone;  // not yet given out in this generation
    SharedRequestMap BuyerFixesUpgradesDic;
    std::vector<eng::Ref<OfferAttributesLogic>> OffersObjects;
    int32_t offerObjectIndex = -1;
    eng::Ref<eng::Object> closeButton;
    int32_t currentHouseIndex = 0;
    bool isOfferShowed = true;
    eng::Ref<eng::Object> OfferTemplate;  // scene references kept on the screen
    eng::Ref<eng::Object> OfferParent;

    void Init();
    void ResetBuyerImages();
    void ResetOfferIndex();
    void GenerateOffers(std::string houseId, int32_t _houseValue, int32_t _houseIndex,
                        HouseObjectiveEnum houseObjective);
    std::string GetStatus(int32_t _specs);
    void UpdateOffersValues(std::string houseId, PictureList _BuyerImages, PriceList _OfferPrices,
                            RequestMapList _BuyerRequests, RequestTextList _BuyerRequestsTexts, int32_t _houseIndex,
                            NameList _buyerImageNames);
    void SendOfferValues();
    static constexpr double kBannerDelay = 1.5;

    // The best offer of the cards goes on the banner; the earliest card wins a tie.
    void UpdateOfferHUD();
    void ClearOffers(bool forceClose);
    void ShowOffers();
    // Logs and empties the requests of the buyer being generated.
    void FixUpgradeRequestReset();

    // While the screen is open every house's clock stands still.
    void OnEnable() override;
    void OnDisable() override;

    static void describe(eng::Describe<OpenHouseLogic>& d);
};

}  // namespace game
