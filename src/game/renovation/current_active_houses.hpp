#pragma once
// The house panel: which house in progress the player is looking at, its figures, and the
// gateway through which the workshop, the crew screen and the HUD read and change it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace eng {
struct Text;
struct Image;
}  // namespace eng

namespace game {

class HouseWorkshopLogic;

class CurrentActiveHouses : public eng::Component {
public:
    // Same names and values as the record's timer kinds.
    using SpecsType = game::SpecsTimerType;
    using WrokerManager = game::WrokerManager;

    // The panel of the running game; null before one is created or after it is destroyed.
    static CurrentActiveHouses* Instance();

    // ---- copies of the current house ----
    std::string houseID;
    int32_t houseValue = 0;
    int32_t houseSpent = 0;
    int32_t housePrice = 0;
    std::string houseAddress;
    int32_t space = 0;
    float partMultiplier = 0;
    float paint = 0, flooring = 0, bathroom = 0, kitchen = 0, roof = 0, curb = 0;

    // Every house in progress, in purchase order (kept by the game controller).
    std::vector<eng::Ref<eng::Object>> activeHouses;
    eng::Ref<HouseBaseValueHolder> currentHouseBaseValueHolderScript;
    int32_t currentHouseIndex = 0;

    // The same objects as the current record's; a fresh panel has empty ones of its own.
    SharedWorkerManagerMap currentActiveWorkerManagerDic;
    PictureList BuyerImages;
    PriceList OfferPrices;
    RequestMapList BuyerRequests;
    RequestTextList BuyerRequestsTexts;
    NameList BuyerImagesNames;

    bool isPersonalTaskActive = false;  // one personal task for the whole game
    bool addTimerLock = false;
    bool showOpenHouseLock = false;
    bool toggle = false;  // showing the rented look

    // ---- interface ----
    eng::Ref<eng::Text> TimerText;
    eng::Ref<eng::Object> timerObject;
    eng::Ref<eng::Image> timerBackground;
    eng::Picture defaultTimerBackground, timerBackgroundRed;
    eng::Ref<eng::Text> houseValueText, houseValueTextText, houseSpentText;
    // Which house this is: its address, its place among the houses in progress, its purpose.
    eng::Ref<eng::Text> houseAddressText, housePlaceText, housePurposeText;
    eng::Ref<eng::Object> workshopScreen;
    eng::Ref<HouseWorkshopLogic> houseWorkShopLogicScript;
    eng::Ref<eng::Object> openHouseScreen;
    eng::Ref<eng::Object> addTime;

    static constexpr float kRedWarningSeconds = 10.0f;

    // ---- lifecycle ----
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- making a house current and refreshing ----
    void FillAllValues(eng::Object* _currentHouseObject, std::string _houseID, int32_t _houseValue,
                       int32_t _houseSpent, int32_t _housePrice, std::string _houseAddress, float _paint,
                       float _flooring, float _bathroom, float _kitchen, float _roof, float _curb,
                       float _partMultiplier, int32_t _space, SharedWorkerManagerMap _activeWorkerManager,
                       PictureList _BuyerImages, PriceList _offerPrices, RequestMapList _buyerRequests,
                       RequestTextList _BuyerRequestsTexts, NameList _buyerImagesNames);
    void UpdateWorkshopValues(float _paint, float _flooring, float _bathroom, float _kitchen, float _roof,
                              float _curb, int32_t _houseIndex);
    void UpdateSpentNumber(int32_t _houseSpent);
    void UpdateValueNumber(int32_t _houseValue);

    // ---- questions ----
    bool IsTimerActive(SpecsType _st);
    bool IsWorkerManagerActive(WrokerManager _wm);
    bool IsThisBuyerRequest(BuyerRequest _buyerRequest);
    int32_t GetHouseIndex(const std::string& id);

    // ---- changes ----
    void UpdateWorkerManagers(WrokerManager _wm);
    void InitSpecsTimer(SpecsType _st, int32_t _timeRequired, int32_t _addedAmount);
    void UpdateOffersValues(PictureList _BuyerImages, PriceList _OfferPrices, RequestMapList _BuyerRequests,
                            RequestTextList _BuyerRequestsTexts, NameList _buyersImageNames);
    void AddOffersValues(eng::Picture _buyerImage, int32_t _price, SharedRequestMap _buyerRequests,
                         std::vector<std::string> _buyerRequestsText, std::string _buyerImageName);

    // ---- a rental house going back on sale ----
    void StartTimerForHouse(const std::string& id);
    void ResetOfferPriceForHouse(const std::string& id);
    void RemoveGrayIfNeeded();

    // ---- delayed steps of making a house current ----
    void testDelay();
    void DelayedHouseSwitchHUD();

    // Money as the panel shows it: one million or more as millions with one decimal and "M".
    static std::string MoneyText(int32_t amount);

    static void describe(eng::Describe<CurrentActiveHouses>& d);

private:
    HouseBaseValueHolder* current() const { return currentHouseBaseValueHolderScript.get(); }
    void showWhichHouse(const HouseBaseValueHolder& r);
    void driveRentedLook(HouseBaseValueHolder& r);
    void driveWorkshopTimers(HouseBaseValueHolder& r);
    void driveDeadlineEnd(HouseBaseValueHolder& r);
    void driveConstructionSound(HouseBaseValueHolder& r);
    void openExtraTimePopup();
    void openOpenHouseWithoutClose();
};

}  // namespace game
