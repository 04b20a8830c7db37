#pragma once
// The controller of the game scene: rebuilds the player's houses from the backend when the
// scene starts, begins the scene three seconds after the data arrived, keeps the balance
// labels and their drop animations, rescues a broke player with a cheap house, offers the
// rating prompt and spends small amounts of cash or gems for other screens.
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "game/common/enums.hpp"
#include "game/market/paid_purchase.hpp"

namespace eng {
struct Text;
struct Image;
struct Canvas;
struct Animator;
}  // namespace eng

namespace plat {
struct BackendError;
}

namespace game {

class HouseBaseValueHolder;
class PortfolioLogic;

class GameController : public eng::Component {
public:
    using Delaytype = game::Delaytype;

    // The controller of the running game scene, set when it wakes.
    static GameController* Instance();

    // How a player data key is handled at start-up, tested in this order.
    enum class PlayerDataKind { LastHouse, RentHouses, HouseRecord, Portfolio, PaidPurchase, Other };
    static PlayerDataKind ClassifyPlayerDataKey(const std::string& key);

    // ---- scene state ----
    double d = 0;  // last server time received at start-up, seconds since 1970 UTC
    std::vector<int32_t> allhousePrices;
    bool startGrayScale = false;
    float graySpeed = 2;
    bool swipeLock = false;
    bool canContinueTut = true;
    bool isiPhoneX = false;
    std::vector<eng::Ref<eng::Object>> windows;
    float timeWhenPause = 0;

    // ---- house generation, navigation and weather state named here ----
    std::vector<std::string> houseConditionArray{"r", "g"};
    int32_t colorMaxHouse = 1;
    int32_t index = 0;
    float rainTimer = 30;
    Delaytype dt = Delaytype::none;

    // ---- scene references ----
    eng::Ref<eng::Text> cashText, gemsText;
    eng::Ref<eng::Object> loadingCanvas;
    eng::Ref<eng::Object> houseListingScreen;
    eng::Ref<eng::Object> defaultBG;
    eng::Ref<eng::Object> houseBase, houseBaseParent;
    eng::Ref<eng::Object> currentActiveHouse;
    eng::Ref<eng::Object> openHouseScreen;
    eng::Ref<eng::Object> portfolioScreen, recordObject, recordObjectParent;
    eng::Ref<eng::Text> totalBuyPriceText, totalRepairsText, totalSalePriceText, totalProfitText;
    eng::Ref<eng::Object> cam;
    eng::Ref<eng::Object> soldSign, rentedSign;
    eng::Ref<eng::Animator> cashAnim, gemAnim;
    eng::Ref<eng::Object> rateUsPopup, noGemsPopups, noMoneyPopup, miniLoading;
    eng::Ref<eng::Object> errorPopup;  // a gem payment the backend refused
    eng::Ref<eng::Object> LeaderboardScreen, renovationScreen;
    eng::Ref<eng::Object> NextButtonObject, PreviousButtonObject;
    eng::Ref<eng::Canvas> swipeCanvas, houseBaseCanvas;
    eng::Ref<eng::Animator> Swiper;
    eng::Ref<eng::Object> signs;

    static constexpr double kBeginDelay = 3.0;
    static constexpr double kDropAnimSeconds = 0.8;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void UpdateCurrencies();
    void GetPendingHouses();
    void GetUserDataSuccess(const eng::Json& reply);
    void GetUserDataFailed(const std::string& errorText);
    void BeginGameScene();
    void CheckIfPlayerIsBroke();
    bool IsAnyWindowOpen();
    void SwitchCanvas();
    void CheckAppStoreRating();
    void CashDropAnimation(bool _isReverse);
    void GemsDropAnimation(bool _isReverse);
    void StopCashDropAnim();
    void StopGemsDropAnim();
    // A refusal by the backend reaches `onError`; the local balance stays lowered.
    using PurchaseRefused = std::function<void(const plat::BackendError&)>;
    void CustomPurchaseGem(int32_t gemCost, std::function<void()> callback, PurchaseRefused onError = nullptr);
    void CustomPurchaseMoney(int32_t moneyCost, std::function<void()> callback, PurchaseRefused onError = nullptr);
    void CleanSoldHouses();

    // Sale counts at which the rating prompt appears.
    static bool IsRatingPromptCount(int count);

    // ======== listing generation and moving between houses in progress ========
    // (game_controller_generation.cpp, game_controller_navigation.cpp)

    // ---- the entry being generated ----
    int32_t houselevel = 0, houseColor = 0;
    std::string houseCondition;  // "g" or "r"
    int32_t lastHouseLevel = 0, lastHouseColor = 0;
    eng::Picture houseImage;
    std::string houseID;
    int32_t price = 0, bedroomsCount = 0, bathroomsCount = 0, space = 0;
    int32_t paint = 0, flooring = 0, bathroom = 0, kitchen = 0, roof = 0, curb = 0;
    std::string address;
    bool isOneStory = false;
    std::vector<std::string> addressPool;
    eng::Ref<eng::Object> houseTemplate, houseParent;
    eng::Ref<eng::Object> temp;
    bool isNeedToRaisePrices = false;
    int32_t lastHousePrice = 0;

    int32_t HouseLevel() const { return houselevel; }
    void SetHouseLevel(int32_t v) { houselevel = v; }
    int32_t HouseColor() const { return houseColor; }
    void SetHouseColor(int32_t v) { houseColor = v; }
    const std::string& HouseCondition() const { return houseCondition; }
    void SetHouseCondition(std::string v) { houseCondition = std::move(v); }

    // One listing entry: the scene-start batch ("" and -1), or the replacement of the entry
    // just bought, whose ID and listing position are given.
    void GenerateHouse(bool _isInitialHouses, std::string _houseID, int32_t _hierarchyIndex);
    // Completes `temp` from the chosen level, colour and condition.
    void PostHouseGeneration();

    // Asking price and part multiplier of a house, in single precision as the listing prices it.
    struct HousePricing {
        float partMultiplier = 0;
        int32_t price = 0;
    };
    static HousePricing PriceHouse(int32_t level, int32_t colour, int32_t bedrooms, int32_t bathrooms,
                                   const int32_t (&specs)[6]);

    // ---- moving between houses in progress ----
    bool immediateSwipe = false;
    eng::Vec2 firstPressPos, secondPressPos, currentSwipe;
    eng::Ref<eng::Object> swipeHouse1, swipeHouse2, swipeHouse3;
    eng::Ref<eng::Object> temp1;

    static constexpr double kSlideSeconds = 0.8;
    static constexpr double kSoldShownSeconds = 1.0;

    void NextButton();
    // Leaves the view on the last house in progress, as a Next per house would, in one move.
    void MoveToLastHouse();
    void PreviousButton();
    void MoveToHouse(std::string id);
    void RefreshArrows();
    void Swipe();
    void RemoveHouse(std::string houseID, int32_t soldPrice);
    void PostRemoval();
    void RemoveNow();

private:
    // numberOfHousesToPredict entries of the scene-start batch.
    void generateListing();

public:
    // ======== weather and renovation delays (game_controller_delays.cpp) ========

    bool isRaining = false, isFlooringDelay = false, isBathroomDelay = false, isKitchenDelay = false;
    bool isStartRainingTimer = false;
    bool isFallingLeaves = false;
    bool rainTimerPause = false;  // held while the open house is shown
    int32_t delayCountMax = 0;
    int32_t stopRainPriceGems = 0;
    int32_t houseIndexForRain = 0;
    eng::Ref<eng::Object> leavesParticles, RainParticle;
    eng::Ref<eng::Object> rainPopup, stopRainPopup;
    eng::Ref<eng::Text> rainPopupText, stopRainPopupText, RainStopPriceText;
    eng::Ref<eng::Animator> rainButtonObject;
    eng::Ref<eng::Text> rainButtonTimerText;
    eng::Ref<eng::Object> weatherDelaySpriteBig, electricDelaySpriteBig, materialDelaySpriteBig,
        waterDamagerDelaySpriteBig;
    eng::Ref<eng::Object> weatherDelaySpriteBigStop, electricDelaySpriteBigStop, materialDelaySpriteBigStop,
        waterDamagerDelaySpriteBigStop;
    eng::Ref<eng::Object> weatherDelayButtonIcon, electricDelayButtonIcon, materialDelayButtonIcon,
        waterDamageDelayButtonIcon;
    eng::Ref<eng::Object> instRainBox, instRainArrow;

    static constexpr double kRainCheckDelay = 7.0;
    static constexpr double kDelayCountMaxDelay = 10.0;
    static constexpr double kDelayRollPeriod = 40.0;

    // A delay strikes when a draw in [0, D) is 1 to 5; D falls with the level.
    static int32_t DelayChanceRange(int32_t level);
    static int32_t StopDelayPrice(int32_t level);
    static int32_t DelayCountMaxForProfit(int64_t totalProfit);

    void CalculateDelayCountMax();
    void HeavyRainParticle();
    void DelayedRainCheck();
    void WithoutChanceRainActivation(float _rainTimer);
    void CheckRainSystemForHouseIndex();
    void DeactivateRain();
    void DisplayRainPopup();
    void RainButtonPressed();
    void StopRainPurchase();
    void disbaleTut();
    void FallingLeaves();
    void DeactivateFallingLeaves();

private:
    // Steps shared by a fresh delay and a resumed one: mark the house, hold its work, show
    // the kind, schedule its end notification, raise the button.
    void startDelay(int32_t code, float seconds);
    void countDownDelay();
    void releaseStruckHouses();
    void resumeDelayClock(float away);
    void setStopPrice();

public:

    static void describe(eng::Describe<GameController>& d);

private:
    std::optional<PaidPurchase> paidPurchase;  // read at start-up: a purchase still owed its house

    void showLastHouse(const std::string& value);
    // A stored house waiting for the server time, on the object it will be restored into.
    struct StoredHouse {
        eng::Ref<HouseBaseValueHolder> target;
        std::string key;
        std::string value;
        double savedAt = 0;
        std::optional<eng::Json> parsed;  // the value read, or none and why in parseError
        std::string parseError;
    };
    // Parses every house's value, on worker threads when there are many; done when the
    // futures are.
    static std::vector<std::future<void>> parseStoredHouses(std::vector<StoredHouse>& houses);
    void giveBackHouseBase(HouseBaseValueHolder* record);
    std::optional<StoredHouse> takeStoredHouse(const std::string& key, std::string value,
                                               const std::string& lastUpdated);
    // One server-time request for every stored house; they are restored together when it arrives.
    void restoreHouses(std::vector<StoredHouse> houses);
    // The house joins the houses in progress; false when it could not be restored.
    bool restoreWithServerTime(StoredHouse& house, double serverTime);
    // The rental clock runs on the server's time, whether or not a house was restored.
    void setRentalClock(double serverTime);
    void syncRentalClock();
    // Drops the rentals whose house is not among the houses in progress, once these are all in.
    void clearGhostRentals();
    // The template itself while it is still one, else a clone of it under houseBaseParent.
    HouseBaseValueHolder* takeHouseBase(bool resetScale);
    bool anyHouseInProgress() const;
    void showListingIfNoHouse();
    void customPurchase(CurrencyType currency, int32_t cost, std::function<void()> callback,
                        PurchaseRefused onError);
    void readPaidPurchase(const std::string& value);
    // The stored portfolio into the portfolio screen, rows and totals rebuilt.
    void loadPortfolio(const std::string& value);
    // The portfolio, also while its screen has never been shown (its component wakes then).
    PortfolioLogic* portfolio() const;
    void dropPaidPurchaseIfMade(const std::vector<std::string>& houseKeys);
    // A purchase paid in an earlier run and not yet a house asks for its purpose again.
    void resumePaidPurchase();
    void dropAnimation(eng::Animator* anim, const char* dropName, bool _isReverse);
};

}  // namespace game
