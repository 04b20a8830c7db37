#pragma once
// One offer card of the open house: a buyer of the current house, the price and requests.
#include <array>
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace plat {
struct BackendError;
}

namespace game {

class OpenHouseLogic;
class PlayerRentHouseLogic;
class PortfolioLogic;

class OfferAttributesLogic : public eng::Component {
public:
    int32_t _realOfferPrice = 0;
    int32_t offerPrice() const { return _realOfferPrice; }
    void setOfferPrice(int32_t v) { _realOfferPrice = v; }

    // The same map object as in the house's offer lists.
    SharedRequestMap BuyerFixesUpgradesDic;
    std::string houseId;
    int32_t houseIndex = 0;
    std::string buyerImageName;
    eng::Picture buyerPicture;
    std::array<std::string, 4> requestTexts;  // what the four request labels read
    bool isTemplate = false;

    eng::Ref<eng::Image> buyerImage;
    eng::Ref<eng::Text> offerPriceText;
    eng::Ref<eng::Text> request1, request2, request3, request4;

    void FillOfferValues(std::string _houseId, eng::Picture _buyerImage, int32_t _offerPrice,
                         SharedRequestMap _buyerFixesUpgradesDic, int32_t _housIndex, std::string _buyerImageName,
                         std::string _request1, std::string _request2, std::string _request3, std::string _request4);
    // Redraws the price and the request colours after a raise, then the best offer.
    void UpdateChangedValues(int32_t _houseIndex);

    eng::Ref<eng::Object> openHouseScreen;
    eng::Ref<OpenHouseLogic> openHouseLogicScript;  // looked up when the card starts
    eng::Ref<eng::Object> miniLoading;
    eng::Ref<eng::Object> errorPopup;
    eng::Ref<eng::Object> portfolioScreen;
    eng::Ref<eng::Object> extraGemsPopup;
    eng::Ref<eng::Text> extraGemsValueText;
    eng::Ref<eng::Object> objectIncomeProperty;

    void Start() override;

    // Takes this buyer's offer. A house for sale is paid at once on the device; the sale is
    // only recorded once the backend has credited the price.
    void AcceptOfferButton();
    void AcceptSuccessfull(const eng::Json& result);
    void AcceptFailed(const plat::BackendError& error);
    // Records the sale, pays the gem bonus and takes the house out of the game.
    void ConsumeSuccess(const eng::Json& result);
    void ConsumeFailed(const plat::BackendError& error);
    void OpenPortfolioWithDelay();
    void OpenPortfolioDelayed();
    void AddExtraGemsSuccess(const eng::Json& result);
    void AddExtraGemsFailed(const plat::BackendError& error);
    void UpdateStatistics(const eng::Json& result);
    void ResetValues();

    static constexpr double kPortfolioDelay = 0.3;

    // Stops everything still running on the current house once it is sold or let: its
    // notifications, spec timers, delay, construction sound and renovation icons.
    void Cleanup();

    static void describe(eng::Describe<OfferAttributesLogic>& d);

private:
    void acceptSale();
    void acceptTenant(PlayerRentHouseLogic& rentals, OpenHouseLogic* openHouse);
    PortfolioLogic* portfolio() const;
    void drawPrice();
    void colourRequests();
};

}  // namespace game
