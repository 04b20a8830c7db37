#pragma once
// One house in progress: what was paid, what it is worth, its six specs and their renovation
// timers, the offer deadline, the crews hired and the four offers of its open house. Saved
// whole under its own player data key after every change; rebuilt from it at start-up.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "game/common/enums.hpp"
#include "game/flip/shared_value.hpp"

namespace eng {
struct Image;
}

namespace game {

// Request of one buyer -> still owed (true) or done (false).
using BuyerRequestMap = std::map<BuyerRequest, bool>;
// Crew or manager kind -> hired.
using WorkerManagerMap = std::map<WrokerManager, bool>;

// The five offer lists, one entry per buyer in offer order, and the crew map. The record
// owns them; the active houses panel holds the same objects while the house is current.
// Each buyer's request map is shared too: the offer card showing that buyer holds it.
using SharedRequestMap = SharedValue<BuyerRequestMap>;
using PictureList = SharedValue<std::vector<eng::Picture>>;
using PriceList = SharedValue<std::vector<int32_t>>;
using RequestMapList = SharedValue<std::vector<SharedRequestMap>>;
using RequestTextList = SharedValue<std::vector<std::vector<std::string>>>;
using NameList = SharedValue<std::vector<std::string>>;
using SharedWorkerManagerMap = SharedValue<WorkerManagerMap>;

class HouseBaseValueHolder : public eng::Component {
public:
    using SpecsTimerType = game::SpecsTimerType;
    using WrokerManager = game::WrokerManager;

    // ---- fields, in the order of the stored form ----
    eng::Ref<eng::Object> defaultBG;
    bool isClonable = true;
    bool isTemplate = true;
    float mainTimer = 0;
    int32_t valueNumber = 0;
    int32_t spentNumber = 0;
    eng::Ref<eng::Image> houseImage;
    int32_t housePrice = 0;
    std::string houseAddress;
    std::string houseID;
    float partMultiplier = 0;
    int32_t houseIndex = 0;
    float paintValue = 0, flooringValue = 0, bathroomValue = 0, kitchenValue = 0, roofValue = 0, curbValue = 0;
    bool isCurrentlyActive = false;
    bool pauseTimer = false;
    bool startMainTimer = false;
    bool startPaintTimer = false, startFlooringTimer = false, startBathroomTimer = false, startKitchenTimer = false,
         startRoofTimer = false, startCurbTimer = false;
    float paintAddedAmount = 0, flooringAddedAmount = 0, bathroomAddedAmount = 0, kitchenAddedAmount = 0,
          roofAddedAmount = 0, curbAddedAmount = 0;
    float paintTimer = 0, flooringTimer = 0, bathroomTimer = 0, kitchenTimer = 0, roofTimer = 0, curbTimer = 0;
    int32_t totalRepairsAmount = 0;
    int32_t singleRepairAmountValue = 0;
    int32_t space = 0;
    SharedWorkerManagerMap activeWorkerManagerDic;  // stored through its mirrors
    eng::Ref<eng::Object> openHouseScreen;
    PictureList BuyerImages;
    PriceList OfferPrices;
    RequestMapList BuyerRequests;         // stored through its mirrors
    RequestTextList BuyerRequestsTexts;   // stored through its mirrors
    NameList buyersImagesNames;
    std::vector<std::string> offer1RequestsText, offer2RequestsText, offer3RequestsText, offer4RequestsText;
    std::vector<BuyerRequest> buyer1Requests, buyer2Requests, buyer3Requests, buyer4Requests;
    std::vector<bool> buyer1RequestsBool, buyer2RequestsBool, buyer3RequestsBool, buyer4RequestsBool;
    std::vector<WrokerManager> activeWorkerManagerEnum;
    std::vector<bool> activeWorkerManagerBool;
    eng::Ref<eng::Object> miniLoading, cam, soldSign, rentedSign;
    bool isSold = false;
    bool isGoodCondition = false;
    float timeWhenPause = 0;  // not stored
    bool WorkshopExteriorPause = false;
    bool flooringPause = false, kitchenPause = false, bathroomPause = false;
    bool rainyHouse = false;
    int32_t delayCount = 0;
    bool isExtraTimeAdded = false;
    bool isPersonalPaint = false, isPersonalFlooring = false, isPersonalBathroom = false, isPersonalKitchen = false,
         isPersonalRoof = false, isPersonalCurb = false;
    bool startGrayScale = false;  // not stored
    float graySpeed = 2;

    static constexpr float kSpecCap = 98.0f;

    // ---- lifecycle ----
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // ---- operations ----
    // Makes this record a newly bought house.
    void FillValues(eng::Picture _houseImage, int32_t _housePrice, std::string _houseAddress, std::string _houseID,
                    float _paintValue, float _flooringValue, float _bathroomValue, float _kitchenValue,
                    float _roofValue, float _curbValue, float _partMultplier, int32_t _space,
                    houseValueStatus _valueStatus, HouseObjectiveEnum houseObjective);
    // Adds a restored record to the houses in progress, under its stored index.
    void BeginCustom(int32_t _index);
    // The same without moving the view, for a restore that adds several houses and moves once.
    // False when there is no houses-in-progress list to join.
    bool JoinHousesInProgress(int32_t _index);
    void CustomReset();
    // Rebuilds the offer and crew structures from their stored mirrors.
    void DeserializeJsonBuyerRequests(int32_t _houseIndex);
    void UploadToPlayfab(bool removeLastHouse);
    void MakeThisHouseCurrent();
    void BeginTimer(bool triggerNotify);
    void BeginSpecsTimer(SpecsTimerType _stt, int32_t _timeValue, int32_t _addedAmount);
    void UpdateWorkerManager(SharedWorkerManagerMap _activeWorkerManager);
    void ResetOfferPrices(bool updateOfferValue);
    void UpdateOffersValues(PictureList _BuyerImages, PriceList _OfferPrices, RequestMapList _BuyerRequests,
                            RequestTextList _BuyerRequestsTexts, NameList _buyersImageNames);
    void CleanAllOffersLists();
    void EnableRentObject(bool v);
    void SetGray(bool isGray);

    // ---- stored form ----
    // houseID + "i" + houseIndex: the player data key of this house.
    std::string StorageKey() const;
    // The stored members in declaration order, scene references as {"instanceID": n}.
    eng::Json ToStoredJson() const;
    std::string ToStoredText() const;
    // Overwrites the stored members present in `text`; the others keep their values. A value
    // that is not valid JSON, not an object, or has a member of the wrong kind changes
    // nothing and answers false with the reason.
    bool OverwriteFromStoredText(std::string_view text, std::string* error = nullptr);
    // The same from an entry already parsed (the start-up restore parses them off the main thread).
    bool OverwriteFromStoredJson(const eng::Json& stored, std::string* error = nullptr);

    // Time the app was closed, counted once at restore: every spec timer loses `elapsed`
    // (floored at 0); the deadline is gone if `elapsed` exceeds `deadlineLength`.
    void ApplyTimeAway(double elapsed, float deadlineLength);
    // Time spent in the background: every timer loses `away`, floored at 0, held or not.
    void ApplyBackgroundTime(double away);

    static void describe(eng::Describe<HouseBaseValueHolder>& d);

private:
    void completeSpec(SpecsTimerType s);
    // A stored record may come from an older or damaged save: timers outside what the game
    // can set and crew kinds it does not know are logged and mended.
    void mendStoredValues();
    void refreshMirrors();
    void sendOffersToOpenHouse();
};

}  // namespace game
