/*
 * Runs one bought house: a main deadline clock and six renovation clocks tick in Update, and a
 * finished spec raises the house's value and the offers that asked for that work. A house starts
 * fresh through FillValues, or comes back from a saved record through the Overwrite methods,
 * JoinHousesInProgress and DeserializeJsonBuyerRequests. Its offers live in shared lists that are
 * also handed to the open house and the house panel. UploadToPlayfab saves the record after
 * refreshMirrors has flattened those lists into plain vectors. The other managers are looked up at
 * the moment of use, and a missing one is skipped.
 */
#include "game/flip/house_base_value_holder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/world.hpp"
#include "game/flip/house_services.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/workshop_specs.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game/sales/open_house_logic.hpp"

namespace game {

namespace svc = house_services;
using eng::Log;

namespace {

// Notification text that BeginTimer schedules with the length of the main clock.
const char* const kTimeIsUp = "Time is up! come back and accept an offer.";

// The per-spec fields, reached by spec.
struct SpecFields {
    // Pointers into one holder, valid as long as that holder lives. Writing through them changes
    // the component itself, which lets one loop serve six sets of differently named members.
    float* value;
    float* timer;
    bool* start;
    float* added;
    bool* personal;
    // Not unique per spec: paint, roof and curb all point at WorkshopExteriorPause, so pausing one
    // of them holds the other two as well. Flooring, bathroom and kitchen have their own flags.
    bool* pause;
};

// Maps a spec to its members. A value outside the enumeration falls into the curb case, so the
// returned pointers are valid for whatever number comes in.
SpecFields specFields(HouseBaseValueHolder& h, SpecsTimerType s) {
    switch (s) {
        case SpecsTimerType::paint:
            return {&h.paintValue, &h.paintTimer, &h.startPaintTimer, &h.paintAddedAmount, &h.isPersonalPaint,
                    &h.WorkshopExteriorPause};
        case SpecsTimerType::flooring:
            return {&h.flooringValue, &h.flooringTimer, &h.startFlooringTimer, &h.flooringAddedAmount,
                    &h.isPersonalFlooring, &h.flooringPause};
        case SpecsTimerType::bathroom:
            return {&h.bathroomValue, &h.bathroomTimer, &h.startBathroomTimer, &h.bathroomAddedAmount,
                    &h.isPersonalBathroom, &h.bathroomPause};
        case SpecsTimerType::kitchen:
            return {&h.kitchenValue, &h.kitchenTimer, &h.startKitchenTimer, &h.kitchenAddedAmount,
                    &h.isPersonalKitchen, &h.kitchenPause};
        case SpecsTimerType::roof:
            return {&h.roofValue, &h.roofTimer, &h.startRoofTimer, &h.roofAddedAmount, &h.isPersonalRoof,
                    &h.WorkshopExteriorPause};
        case SpecsTimerType::curb:
        default:
            return {&h.curbValue, &h.curbTimer, &h.startCurbTimer, &h.curbAddedAmount, &h.isPersonalCurb,
                    &h.WorkshopExteriorPause};
    }
}

// Listed in the order of the enum's numbers. When several specs run out in the same frame, Update
// completes them in this order.
constexpr SpecsTimerType kSpecs[6] = {SpecsTimerType::paint, SpecsTimerType::flooring, SpecsTimerType::bathroom,
                                      SpecsTimerType::kitchen, SpecsTimerType::roof, SpecsTimerType::curb};

// The fallback is a function-local static, built on the first call that finds no instance and kept
// from then on. Callers get a reference in either case and need no null check.
InGameValuesHolder& tuning() {
    if (auto* t = InGameValuesHolder::Instance()) return *t;
    // Without the scene's tuning object the designer defaults apply.
    static InGameValuesHolder defaults;
    return defaults;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void HouseBaseValueHolder::Awake() {
    // Two separate null checks: the screen reference may be unset, and the screen may lack the
    // component. Either case skips the Init.
    if (auto* screen = openHouseScreen.get())
        if (auto* oh = screen->GetComponent<OpenHouseLogic>()) oh->Init();
}

void HouseBaseValueHolder::Update() {
    float dt = eng::Time::deltaTime();

    // The main clock needs both flags: startMainTimer says a deadline is running, pauseTimer holds
    // it for a while. The spec clocks below do not look at either one.
    if (!pauseTimer && startMainTimer) {
        mainTimer -= dt;
        // Holds for the whole stretch between 10 and 1 seconds left, so the call is repeated on
        // each frame of it, not made once.
        if (mainTimer > 1 && mainTimer < 10) svc::TenSecondsStart();
        // Strictly below zero. A clock that time away has floored at exactly 0 passes this test on
        // the next tick, so the expiry steps still run for it. Clearing startMainTimer afterwards
        // keeps them from running again.
        if (mainTimer < 0) {
            svc::TenSecondsStop();
            Log::debug("Time is up for: " + houseID);
            mainTimer = 0;
            startMainTimer = false;
        }
    }

    for (SpecsTimerType s : kSpecs) {
        SpecFields f = specFields(*this, s);
        // A paused spec keeps its remaining time here, and one that was not started is left alone
        // even though its timer is 0.
        if (*f.pause || !*f.start) continue;
        *f.timer -= dt;
        // completeSpec clears the start flag and zeroes the timer, so a finished job is completed
        // once and then skipped.
        if (*f.timer < 0) completeSpec(s);
    }

    // Fades the camera's gray effect after completeSpec has set the ramp to 1. The ramp loses
    // graySpeed per second: at a graySpeed of 0.5 the fade lasts about two seconds, then the
    // effect is switched off.
    if (startGrayScale) {
        eng::Object* camera = cam.get();
        float ramp = svc::GrayRamp(camera);
        if (ramp > 0) {
            ramp -= dt * graySpeed;
            svc::SetGrayRamp(camera, ramp);
            if (ramp < 0) {
                startGrayScale = false;
                svc::SetGrayscaleEnabled(camera, false);
            }
        }
    }
}

// Called on both edges. Going to the background notes the real time, coming back charges the
// difference to the clocks, since the frame ticks in Update do not cover that gap.
void HouseBaseValueHolder::OnApplicationPause(bool paused) {
    Log::debug(std::string("pasued? :") + eng::formatBool(paused));
    if (paused) {
        timeWhenPause = static_cast<float>(eng::Time::realtimeSinceStartup());
        return;
    }
    // Real time since startup is used for both readings, so a change of the device's calendar
    // clock does not enter the difference.
    ApplyBackgroundTime(eng::Time::realtimeSinceStartup() - timeWhenPause);
}

void HouseBaseValueHolder::ApplyBackgroundTime(double away) {
    // Floors at zero. With 50 seconds left and 80 away the clock becomes 0, not -30, and the next
    // tick of a running clock takes it below zero and triggers the normal completion in Update.
    auto lose = [away](float& t) { t = static_cast<float>(std::max(0.0, t - away)); };
    lose(mainTimer);
    for (SpecsTimerType s : kSpecs) lose(*specFields(*this, s).timer);
}

// Like ApplyBackgroundTime, but with a limit for the main clock: when more than deadlineLength
// seconds have passed, the deadline is over whatever mainTimer still says. With 300 left, 120
// elapsed and a limit of 200, 180 remain; with 250 elapsed, 0 remain.
void HouseBaseValueHolder::ApplyTimeAway(double elapsed, float deadlineLength) {
    if (elapsed > deadlineLength) mainTimer = 0;
    else mainTimer = static_cast<float>(std::max(0.0, mainTimer - elapsed));
    // The spec clocks have no such limit and lose just the elapsed time. Completion is left to
    // Update, so the value and offer changes happen there and not in this method.
    for (SpecsTimerType s : kSpecs) {
        float& t = *specFields(*this, s).timer;
        t = static_cast<float>(std::max(0.0, t - elapsed));
    }
}

// ---------------------------------------------------------------- a new or restored house

void HouseBaseValueHolder::FillValues(eng::Picture _houseImage, int32_t _housePrice, std::string _houseAddress,
                                      std::string _houseID, float _paintValue, float _flooringValue,
                                      float _bathroomValue, float _kitchenValue, float _roofValue, float _curbValue,
                                      float _partMultplier, int32_t _space, houseValueStatus _valueStatus,
                                      HouseObjectiveEnum houseObjective) {
    // Must come first: it empties the lists and flags of the previous use, isGoodCondition among
    // them, which the next line may set again.
    CustomReset();
    // A 'g' as the second character of the id marks a house that is already in good condition, so
    // completeSpec will not play its change from bad to good. The size test protects the index on
    // short ids.
    if (_houseID.size() > 1 && _houseID[1] == 'g') isGoodCondition = true;

    float d = tuning().freshHouseValueDecrease;
    float price = static_cast<float>(_housePrice);
    // With a decrease of 0.25, a price of 100000 gives 75000. A normal listing is worth just that.
    // A foreclosure or short sale gets 30 percent on top, 22500, and is worth 97500. Both
    // conversions cut off the fraction.
    int32_t decreased = static_cast<int32_t>(price - d * price);
    if (_valueStatus == houseValueStatus::normal) {
        valueNumber = decreased;
    } else {
        float v = static_cast<float>(decreased);
        valueNumber = static_cast<int32_t>(v * 0.3f + v);
    }

    // Spending starts at the purchase price, while valueNumber was worked out separately above.
    spentNumber = housePrice = _housePrice;
    svc::SetPicture(houseImage.get(), _houseImage);
    space = _space;
    houseAddress = std::move(_houseAddress);
    // The parameter is moved from here on; later code in this method must read the member houseID.
    houseID = std::move(_houseID);
    partMultiplier = _partMultplier;
    paintValue = _paintValue;
    flooringValue = _flooringValue;
    bathroomValue = _bathroomValue;
    kitchenValue = _kitchenValue;
    roofValue = _roofValue;
    curbValue = _curbValue;
    eng::SetActiveSelf(defaultBG.get(), false);

    auto* panel = CurrentActiveHouses::Instance();
    if (panel) {
        // This house joins the list before its number is worked out, so the size already counts it
        // and size - 1 is its own position.
        panel->activeHouses.push_back(eng::Ref<eng::Object>(&object()));
        // The position, unless a sale has left a house in progress with that number: the
        // clock and the open house tell houses apart by it.
        houseIndex = static_cast<int32_t>(panel->activeHouses.size()) - 1;
        // Takes the larger of the position and one more than the highest number in use. With
        // houses numbered 0 and 2 still in progress, the new one sits at position 2 but gets 3, so
        // the two do not clash.
        for (const auto& other : panel->activeHouses)
            if (auto* r = other && other.get() != &object() ? other->GetComponent<HouseBaseValueHolder>() : nullptr)
                houseIndex = std::max(houseIndex, r->houseIndex + 1);
        // One Next per house in the list, which leaves the view on the house just added.
        for (size_t i = 0; i < panel->activeHouses.size(); ++i) svc::NextButton();
    }

    auto* openHouse = OpenHouseLogic::Instance();
    if (openHouse) {
        openHouse->ResetBuyerImages();
        openHouse->ResetOfferIndex();
    }
    Log::debug("Generate offer");

    auto* rent = PlayerRentHouseLogic::Instance();
    // A rented house that already has its tenant gets the deadline clock but no purchase offers,
    // hence the early return.
    if (houseObjective == HouseObjectiveEnum::Rent && rent && rent->HasAnyOneRentedThisHouse(houseID)) {
        if (openHouse) openHouse->ResetBuyerImages();
        BeginTimer(true);
        return;
    }

    Log::debug("Generate offer success");
    if (openHouse) {
        // GenerateOffers is given the value and the number of the house, so valueNumber and
        // houseIndex must be final before this loop.
        for (int32_t i = 0; i < tuning().offersCount; ++i)
            openHouse->GenerateOffers(houseID, valueNumber, houseIndex, houseObjective);
        openHouse->ResetBuyerImages();
    }
    BeginTimer(true);
}

// Clears what belongs to one particular house: offers, crews, clocks, pauses and signs. FillValues
// runs it before writing the new data. Price, address and spec values are not touched, because
// FillValues overwrites them.
void HouseBaseValueHolder::CustomReset() {
    delayCount = 0;
    rainyHouse = false;
    isPersonalPaint = isPersonalFlooring = isPersonalBathroom = isPersonalKitchen = isPersonalRoof = isPersonalCurb =
        false;
    // The flat mirrors have to be cleared by hand: refreshMirrors skips empty live lists, so old
    // texts and requests would otherwise be saved with the new house.
    for (auto* l : {&offer1RequestsText, &offer2RequestsText, &offer3RequestsText, &offer4RequestsText}) l->clear();
    for (auto* l : {&buyer1Requests, &buyer2Requests, &buyer3Requests, &buyer4Requests}) l->clear();
    for (auto* l : {&buyer1RequestsBool, &buyer2RequestsBool, &buyer3RequestsBool, &buyer4RequestsBool}) l->clear();
    activeWorkerManagerEnum.clear();
    activeWorkerManagerBool.clear();
    activeWorkerManagerDic->clear();
    mainTimer = 0;
    // A new house is a copy of an earlier one: its repairs and bought time are not this one's.
    totalRepairsAmount = 0;
    singleRepairAmountValue = 0;
    isExtraTimeAdded = false;
    for (SpecsTimerType s : kSpecs) {
        SpecFields f = specFields(*this, s);
        *f.start = false;
        *f.added = 0;
        *f.timer = 0;
    }
    // Empties the live offer lists, the counterpart of the mirrors cleared above.
    CleanAllOffersLists();
    svc::SetGrayscaleEnabled(cam.get(), false);
    eng::SetActiveSelf(soldSign.get(), false);
    eng::SetActiveSelf(rentedSign.get(), false);
    isSold = false;
    isGoodCondition = false;
    WorkshopExteriorPause = flooringPause = kitchenPause = bathroomPause = false;
    svc::CleanSoldHouses();
}

void HouseBaseValueHolder::BeginCustom(int32_t _index) {
    // A Next per house in progress ends on the last one: one move does the same.
    if (JoinHousesInProgress(_index)) svc::MoveToLastHouse();
}

// Adds a restored house to the panel's list and answers whether there was a panel. The number
// comes from the caller and is not worked out anew, because it is part of StorageKey: a different
// number would save the house under another key.
bool HouseBaseValueHolder::JoinHousesInProgress(int32_t _index) {
    eng::SetActiveSelf(defaultBG.get(), false);
    auto* panel = CurrentActiveHouses::Instance();
    if (panel) panel->activeHouses.push_back(eng::Ref<eng::Object>(&object()));
    houseIndex = _index;
    if (!panel) return false;
    // The player's own job outlives a restart: it still keeps crewless work on every house
    // waiting, whichever house the view ends on.
    for (SpecsTimerType s : kSpecs) {
        SpecFields f = specFields(*this, s);
        // Needs both flags: a personal job that is not running holds nothing up. The panel's flag
        // is only raised here, so a house without such a job does not clear what another house has
        // set.
        if (*f.personal && *f.start) panel->isPersonalTaskActive = true;
    }
    return true;
}

// Rebuilds the live offer and crew data from the flat vectors of a stored record, the reverse of
// refreshMirrors, and then hands the offers to the open house.
void HouseBaseValueHolder::DeserializeJsonBuyerRequests(int32_t _houseIndex) {
    houseIndex = _houseIndex;
    *BuyerRequestsTexts = {offer1RequestsText, offer2RequestsText, offer3RequestsText, offer4RequestsText};

    const std::vector<BuyerRequest>* keys[4] = {&buyer1Requests, &buyer2Requests, &buyer3Requests, &buyer4Requests};
    const std::vector<bool>* flags[4] = {&buyer1RequestsBool, &buyer2RequestsBool, &buyer3RequestsBool,
                                         &buyer4RequestsBool};
    for (int n = 0; n < 4; ++n) {
        // A new map on each pass, so the four offer slots do not share one. The maps are appended,
        // so slot numbers match offer numbers when BuyerRequests is empty before the call.
        SharedRequestMap map;
        // A record cut short pairs only the entries both lists have.
        size_t count = std::min(keys[n]->size(), flags[n]->size());
        // Key and flag are paired by position. A request listed twice ends up with the later flag.
        for (size_t i = 0; i < count; ++i) (*map)[(*keys[n])[i]] = (*flags[n])[i];
        BuyerRequests->push_back(map);
    }

    size_t hires = std::min(activeWorkerManagerEnum.size(), activeWorkerManagerBool.size());
    for (size_t i = 0; i < hires; ++i) (*activeWorkerManagerDic)[activeWorkerManagerEnum[i]] = activeWorkerManagerBool[i];

    sendOffersToOpenHouse();
    auto* rent = PlayerRentHouseLogic::Instance();
    // After the hand-over on purpose: a house that is for rent and has its tenant should show no
    // offers, so the ones just sent are cleared again.
    if (rent && rent->IsThisHouseForRent(houseID) && rent->HasAnyOneRentedThisHouse(houseID))
        if (auto* oh = OpenHouseLogic::Instance()) oh->ClearOffers(true);
}

// Passes the list handles themselves along with the house's id and number, so the open house can
// tell which house the offers belong to.
void HouseBaseValueHolder::sendOffersToOpenHouse() {
    if (auto* oh = OpenHouseLogic::Instance())
        oh->UpdateOffersValues(houseID, BuyerImages, OfferPrices, BuyerRequests, BuyerRequestsTexts, houseIndex,
                               buyersImagesNames);
}

// ---------------------------------------------------------------- saving

void HouseBaseValueHolder::refreshMirrors() {
    // The vectors are the stored form of the live lists: one text list, one key list and one flag
    // list per offer slot. An empty live entry leaves its mirror as it was, so saving before the
    // live side is rebuilt does not wipe the stored requests.
    std::vector<std::string>* texts[4] = {&offer1RequestsText, &offer2RequestsText, &offer3RequestsText,
                                          &offer4RequestsText};
    std::vector<BuyerRequest>* keys[4] = {&buyer1Requests, &buyer2Requests, &buyer3Requests, &buyer4Requests};
    std::vector<bool>* flags[4] = {&buyer1RequestsBool, &buyer2RequestsBool, &buyer3RequestsBool,
                                   &buyer4RequestsBool};
    // A record with fewer than four offer slots keeps the mirrors of the missing ones.
    for (size_t n = 0; n < 4; ++n) {
        if (n < BuyerRequestsTexts->size() && !(*BuyerRequestsTexts)[n].empty()) *texts[n] = (*BuyerRequestsTexts)[n];
        if (n < BuyerRequests->size() && !(*BuyerRequests)[n]->empty()) {
            keys[n]->clear();
            flags[n]->clear();
            // Key and flag are pushed in the same pass, which keeps the two vectors equally long
            // and lets DeserializeJsonBuyerRequests pair them by position.
            for (auto& [request, open] : *(*BuyerRequests)[n]) {
                keys[n]->push_back(request);
                flags[n]->push_back(open);
            }
        }
    }
    // The crew map follows the same rule as the offers: when empty, the stored kinds and flags
    // stay.
    if (!activeWorkerManagerDic->empty()) {
        activeWorkerManagerEnum.clear();
        activeWorkerManagerBool.clear();
        for (auto& [kind, hired] : *activeWorkerManagerDic) {
            activeWorkerManagerEnum.push_back(kind);
            activeWorkerManagerBool.push_back(hired);
        }
    }
}

// Saves the whole record under StorageKey. The mirrors must be refreshed before the text is made,
// or the record would carry the requests and crews of an earlier save.
void HouseBaseValueHolder::UploadToPlayfab(bool removeLastHouse) {
    refreshMirrors();
    std::string value = ToStoredText();
    Log::debug("UploadToPlayfab()");
    std::vector<std::string> remove;
    // Drops the "lasthouse" entry in the same request that writes this record, so no second call
    // is needed.
    if (removeLastHouse) remove.push_back("lasthouse");
    svc::UpdateUserData(
        StorageKey(), value, remove, [] { Log::debug("UploadToPlayfabSuccess - success"); },
        [](const std::string& error) { Log::error("UploadToPlayfabFailed - error " + error); });
}

// The id alone would clash when the same house is in progress twice, so the number is added: id
// "ag7" with number 2 gives "ag7i2".
std::string HouseBaseValueHolder::StorageKey() const { return houseID + "i" + std::to_string(houseIndex); }

eng::Json HouseBaseValueHolder::ToStoredJson() const {
    return eng::recordToJson(eng::typeInfo<HouseBaseValueHolder>(), this, eng::JsonContext{});
}

std::string HouseBaseValueHolder::ToStoredText() const { return ToStoredJson().dump(); }

// Text that does not parse as an object ends here with false, the parser's message in error, and
// this record unchanged.
bool HouseBaseValueHolder::OverwriteFromStoredText(std::string_view text, std::string* error) {
    const std::optional<eng::Json> stored = eng::parseObject(text, error);
    return stored && OverwriteFromStoredJson(*stored, error);
}

bool HouseBaseValueHolder::OverwriteFromStoredJson(const eng::Json& j, std::string* error) {
    // Read into a scratch record first: a member of the wrong kind must not leave this one
    // half overwritten.
    const eng::TypeInfo& type = eng::typeInfo<HouseBaseValueHolder>();
    try {
        // A plain local outside the scene, there just to see whether the read throws. Default
        // construction of this class therefore must not need a world or an owning object.
        HouseBaseValueHolder scratch;
        eng::recordFromJson(type, j, &scratch, eng::JsonContext{});
    } catch (const std::exception& e) {
        // The error pointer is optional; a caller may pass null and look at the answer alone.
        if (error) *error = e.what();
        return false;
    }
    eng::recordFromJson(type, j, this, eng::JsonContext{});
    // The read checks kinds of values, not their ranges, so clocks and crew kinds are put in order
    // before anything ticks on them.
    mendStoredValues();
    return true;
}

void HouseBaseValueHolder::mendStoredValues() {
    auto mend = [this](float& t, float most, const char* name) {
        // NaN is tested by name because comparisons with it are false. NaN and negatives become 0,
        // and values above the limit become the limit, so -5 turns into 0. A NaN also fails the
        // equality test below and is thus logged and replaced.
        float mended = std::isnan(t) || t < 0 ? 0.0f : std::min(t, most);
        if (mended == t) return;
        Log::error("House " + houseID + ": stored " + name + " " + eng::Json(t).dump() + " set to " +
                   eng::Json(mended).dump());
        t = mended;
    };
    // A stored deadline cannot exceed the full length that BeginTimer would give.
    mend(mainTimer, tuning().houseExpirationTimerInSeconds, "mainTimer");
    // Names for the log, indexed by the number of the spec, so they must stay in enum order.
    const char* names[6] = {"paintTimer", "flooringTimer", "bathroomTimer", "kitchenTimer", "roofTimer", "curbTimer"};
    for (SpecsTimerType s : kSpecs)
        mend(*specFields(*this, s).timer, static_cast<float>(kLongestWorkSeconds), names[static_cast<int>(s)]);

    // Kinds and flags are paired by position: an unknown kind leaves with its flag.
    std::vector<WrokerManager> kinds;
    std::vector<bool> flags;
    // For kinds 1, 42, 5 with flags true, false, true the 42 goes together with its false, leaving
    // 1, 5 with true, true. Dropping the kind alone would give crew 5 the wrong flag.
    for (size_t i = 0; i < activeWorkerManagerEnum.size(); ++i) {
        const auto k = static_cast<int32_t>(activeWorkerManagerEnum[i]);
        if (k < static_cast<int32_t>(WrokerManager::handyman) || k > static_cast<int32_t>(WrokerManager::arch)) {
            Log::error("House " + houseID + ": unknown crew kind " + std::to_string(k) + " dropped");
            continue;
        }
        kinds.push_back(activeWorkerManagerEnum[i]);
        // The flag list may be shorter in a record cut short; a kind without a flag is kept here,
        // and DeserializeJsonBuyerRequests later pairs just what both lists have.
        if (i < activeWorkerManagerBool.size()) flags.push_back(activeWorkerManagerBool[i]);
    }
    // Nothing was dropped, so both lists stay exactly as read.
    if (kinds.size() == activeWorkerManagerEnum.size()) return;
    activeWorkerManagerEnum = std::move(kinds);
    activeWorkerManagerBool = std::move(flags);
}

// ---------------------------------------------------------------- offers

void HouseBaseValueHolder::ResetOfferPrices(bool updateOfferValue) {
    // A copy of the pictures, since the list itself is emptied next. Drawing them back one at a
    // time from random positions shuffles the buyers without losing or repeating a picture.
    std::vector<eng::Picture> pool = *BuyerImages;
    BuyerImages->clear();
    while (!pool.empty()) {
        int pick = eng::Random::Range(0, static_cast<int>(pool.size()));
        BuyerImages->push_back(pool[pick]);
        pool.erase(pool.begin() + pick);
    }
    for (auto& price : *OfferPrices) {
        // A percentage: each offer lands between 96.3 and 98.7 percent of the house's value. For a
        // value of 200000 that is 192600 to 197400.
        float r = eng::Random::Range(96.3f, 98.7f);
        price = static_cast<int32_t>(r * static_cast<float>(valueNumber) * 0.01f);
    }
    UploadToPlayfab(false);
    // With false the new prices are saved but the open house is not told.
    if (updateOfferValue) sendOffersToOpenHouse();
}

// Adopts the given lists as this house's own and saves. Lists that are being replaced are emptied
// first, so another holder of an old handle sees no outdated offers.
void HouseBaseValueHolder::UpdateOffersValues(PictureList _BuyerImages, PriceList _OfferPrices,
                                              RequestMapList _BuyerRequests, RequestTextList _BuyerRequestsTexts,
                                              NameList _buyersImageNames) {
    // Emptying first would also empty lists handed back to us unchanged.
    if (!_BuyerImages.sameAs(BuyerImages)) BuyerImages->clear();
    if (!_OfferPrices.sameAs(OfferPrices)) OfferPrices->clear();
    if (!_BuyerRequests.sameAs(BuyerRequests)) BuyerRequests->clear();
    if (!_BuyerRequestsTexts.sameAs(BuyerRequestsTexts)) BuyerRequestsTexts->clear();
    if (!_buyersImageNames.sameAs(buyersImagesNames)) buyersImagesNames->clear();
    BuyerImages = _BuyerImages;
    OfferPrices = _OfferPrices;
    BuyerRequests = _BuyerRequests;
    BuyerRequestsTexts = _BuyerRequestsTexts;
    buyersImagesNames = _buyersImageNames;
    UploadToPlayfab(false);
}

// Empties the contents but keeps the handles, so whoever shares these lists sees them empty too.
// The flat mirrors are not touched and nothing is saved here.
void HouseBaseValueHolder::CleanAllOffersLists() {
    BuyerImages->clear();
    buyersImagesNames->clear();
    OfferPrices->clear();
    BuyerRequests->clear();
    BuyerRequestsTexts->clear();
}

// ---------------------------------------------------------------- panel and look

void HouseBaseValueHolder::MakeThisHouseCurrent() {
    eng::Image* image = houseImage.get();
    bool noPicture = svc::LacksPicture(image), noOverride = svc::LacksOverridePicture(image);
    Log::debug(eng::formatBool(noPicture) + " " + eng::formatBool(noOverride));
    if (noPicture || noOverride) {
        // The picture can be looked up again from the house id, so a missing one is restored
        // before the panel shows the house.
        if (auto* pictures = HousesHolderManager::Instance()) svc::SetPicture(image, pictures->GetHouse(houseID));
        Log::error("Relog");
    }
    // The panel receives plain numbers as they are now, next to the handles of the crew map and
    // the offer lists. Later value changes must therefore be sent to it, as completeSpec does.
    if (auto* panel = CurrentActiveHouses::Instance())
        panel->FillAllValues(&object(), houseID, valueNumber, spentNumber, housePrice, houseAddress, paintValue,
                             flooringValue, bathroomValue, kitchenValue, roofValue, curbValue, partMultiplier, space,
                             activeWorkerManagerDic, BuyerImages, OfferPrices, BuyerRequests, BuyerRequestsTexts,
                             buyersImagesNames);
}

void HouseBaseValueHolder::UpdateWorkerManager(SharedWorkerManagerMap _activeWorkerManager) {
    // The map is replaced first, because the upload flattens whatever activeWorkerManagerDic holds
    // at that moment.
    activeWorkerManagerDic = _activeWorkerManager;
    UploadToPlayfab(false);
}

void HouseBaseValueHolder::EnableRentObject(bool v) { eng::SetActiveSelf(rentedSign.get(), v); }

// Switches the look at once, without the fade. It leaves startGrayScale alone, and with the ramp
// at 0 Update does not move it.
void HouseBaseValueHolder::SetGray(bool isGray) {
    eng::Object* camera = cam.get();
    if (isGray) {
        svc::SetGrayscaleEnabled(camera, true);
        svc::SetGrayRamp(camera, 0);
    } else {
        svc::SetGrayRamp(camera, 1);
        svc::SetGrayscaleEnabled(camera, false);
    }
}

// ---------------------------------------------------------------- the clock

void HouseBaseValueHolder::BeginTimer(bool triggerNotify) {
    // Set before the notification, which takes its delay from mainTimer. Calling this on a running
    // clock starts it over at full length.
    mainTimer = tuning().houseExpirationTimerInSeconds;
    if (triggerNotify)
        if (auto* n = LocalNotificationManager::Instance()) n->CreateNotification(kTimeIsUp, mainTimer, "");
    startMainTimer = true;
}

// Starts a job and saves at once, so the record holds it while it runs. The amount is merely
// noted; completeSpec adds it to the spec when the time is up. A job already running on the same
// spec is overwritten.
void HouseBaseValueHolder::BeginSpecsTimer(SpecsTimerType _stt, int32_t _timeValue, int32_t _addedAmount) {
    SpecFields f = specFields(*this, _stt);
    *f.timer = static_cast<float>(_timeValue);
    *f.added = static_cast<float>(_addedAmount);
    *f.start = true;
    UploadToPlayfab(false);
}

// Finishes one job in a fixed order: spec value, look of the house, house value, panel, offers,
// notifications. The later steps use the raise worked out from the new spec value, so that value
// has to be updated first.
void HouseBaseValueHolder::completeSpec(SpecsTimerType s) {
    SpecFields f = specFields(*this, s);
    auto* panel = CurrentActiveHouses::Instance();
    auto& t = tuning();

    if (*f.personal) {
        *f.personal = false;
        // Frees the player for the next personal job; JoinHousesInProgress raises the same flag
        // for a restored one.
        if (panel) panel->isPersonalTaskActive = false;
    }
    *f.value = std::min(*f.value + *f.added, kSpecCap);
    *f.timer = 0;

    // The look changes when roof and curb are both above the damage limit, so whichever of the two
    // is finished last triggers it. isGoodCondition makes this happen once per house.
    if ((s == SpecsTimerType::roof || s == SpecsTimerType::curb) && roofValue > t.houseSpecsDamageMax &&
        curbValue > t.houseSpecsDamageMax && !isGoodCondition) {
        Log::debug(s == SpecsTimerType::roof ? "bad to good roof" : "bad to good curb");
        isGoodCondition = true;
        svc::SetGrayscaleEnabled(cam.get(), true);
        // Full gray at the moment the picture is swapped; Update then fades it out, which reveals
        // the new look.
        svc::SetGrayRamp(cam.get(), 1);
        startGrayScale = true;
        if (auto* pictures = HousesHolderManager::Instance())
            svc::SetPicture(houseImage.get(), pictures->GetGoodHouseCondition(houseID));
    }

    // Based on the whole new spec value, not on the part just added. With a spec at 80 and a
    // partMultiplier of 50 the repair is 80 * 5 = 400; an addedValueOnRepair of 0.5 makes the
    // raise 0.5 * 400 + 400 = 600.
    int32_t repair = static_cast<int32_t>(*f.value * (partMultiplier / 10.0f));
    singleRepairAmountValue = repair;
    int32_t raise = static_cast<int32_t>(t.addedValueOnRepair * static_cast<float>(repair) + static_cast<float>(repair));
    valueNumber += raise;

    // Work also finishes on houses that are not in view, and their value must not replace the
    // number shown for the current one.
    bool isCurrent = panel && panel->currentHouseBaseValueHolderScript.get() == this;
    if (isCurrent) panel->UpdateValueNumber(valueNumber);

    *f.start = false;
    // Sent for houses out of view too; houseIndex tells the panel whose values these are.
    if (panel) panel->UpdateWorkshopValues(paintValue, flooringValue, bathroomValue, kitchenValue, roofValue, curbValue,
                                           houseIndex);
    svc::TaskCompleted();

    const WorkshopSpec& texts = workshopSpec(s);
    auto* openHouse = OpenHouseLogic::Instance();
    // Offers are changed in one of two places: on the cards when the open house is showing this
    // house, otherwise in this house's own lists. Doing both would raise a price twice.
    if (openHouse && openHouse->currentHouseIndex == houseIndex) {
        for (auto& ref : openHouse->OffersObjects) {
            auto* card = ref.get();
            if (!card) continue;
            auto it = card->BuyerFixesUpgradesDic->find(texts.request);
            // Skips a buyer who did not ask for this work or whose request is already met.
            if (it == card->BuyerFixesUpgradesDic->end() || !it->second) continue;
            Log::debug("offers");
            it->second = false;
            // The offer grows by the same raise as the house. The request was closed just before,
            // so repeating this work later does not raise the offer again.
            card->setOfferPrice(card->offerPrice() + raise);
            card->UpdateChangedValues(houseIndex);
        }
        // Sent once after the loop, when the cards hold their final prices.
        openHouse->SendOfferValues();
        if (s == SpecsTimerType::roof || s == SpecsTimerType::curb) UploadToPlayfab(false);
    } else {
        // Request map i belongs to price i; the loop stops at the shorter list so that a partly
        // filled record is not read past its end.
        for (size_t i = 0; i < BuyerRequests->size() && i < OfferPrices->size(); ++i) {
            auto& map = *(*BuyerRequests)[i];
            auto it = map.find(texts.request);
            if (it == map.end() || !it->second) continue;
            it->second = false;
            (*OfferPrices)[i] += raise;
            UploadToPlayfab(false);
        }
    }

    if (auto* n = LocalNotificationManager::Instance()) {
        // The job may have been announced as a fix or as an upgrade, and which one is not recorded
        // here, so both texts are tried. The work is finished by now and its reminder is no longer
        // needed.
        for (const char* text : {texts.fixDone, texts.upgradeDone})
            if (n->HasNotification(text)) n->CancelNotification(text);
    }
}

// ---------------------------------------------------------------- description

void HouseBaseValueHolder::describe(eng::Describe<HouseBaseValueHolder>& d) {
    using H = HouseBaseValueHolder;
    // The names given here are the keys of the stored record that ToStoredJson writes and
    // OverwriteFromStoredJson reads. Renaming one cuts it off from the values already saved under
    // the old name.
    d.field("defaultBG", &H::defaultBG);
    d.field("isClonable", &H::isClonable);
    d.field("isTemplate", &H::isTemplate);
    d.field("mainTimer", &H::mainTimer);
    d.field("valueNumber", &H::valueNumber);
    d.field("spentNumber", &H::spentNumber);
    d.field("houseImage", &H::houseImage);
    d.field("housePrice", &H::housePrice);
    d.field("houseAddress", &H::houseAddress);
    d.field("houseID", &H::houseID);
    d.field("partMultiplier", &H::partMultiplier);
    d.field("houseIndex", &H::houseIndex);
    d.field("paintValue", &H::paintValue);
    d.field("flooringValue", &H::flooringValue);
    d.field("bathroomValue", &H::bathroomValue);
    d.field("kitchenValue", &H::kitchenValue);
    d.field("roofValue", &H::roofValue);
    d.field("curbValue", &H::curbValue);
    d.field("isCurrentlyActive", &H::isCurrentlyActive);
    d.field("pauseTimer", &H::pauseTimer);
    d.field("startMainTimer", &H::startMainTimer);
    d.field("startPaintTimer", &H::startPaintTimer);
    d.field("startFlooringTimer", &H::startFlooringTimer);
    d.field("startBathroomTimer", &H::startBathroomTimer);
    d.field("startKitchenTimer", &H::startKitchenTimer);
    d.field("startRoofTimer", &H::startRoofTimer);
    d.field("startCurbTimer", &H::startCurbTimer);
    d.field("paintAddedAmount", &H::paintAddedAmount);
    d.field("flooringAddedAmount", &H::flooringAddedAmount);
    d.field("bathroomAddedAmount", &H::bathroomAddedAmount);
    d.field("kitchenAddedAmount", &H::kitchenAddedAmount);
    d.field("roofAddedAmount", &H::roofAddedAmount);
    d.field("curbAddedAmount", &H::curbAddedAmount);
    d.field("paintTimer", &H::paintTimer);
    d.field("flooringTimer", &H::flooringTimer);
    d.field("bathroomTimer", &H::bathroomTimer);
    d.field("kitchenTimer", &H::kitchenTimer);
    d.field("roofTimer", &H::roofTimer);
    d.field("curbTimer", &H::curbTimer);
    d.field("totalRepairsAmount", &H::totalRepairsAmount);
    d.field("singleRepairAmountValue", &H::singleRepairAmountValue);
    d.field("space", &H::space);
    d.field("activeWorkerManagerDic", &H::activeWorkerManagerDic);
    d.field("openHouseScreen", &H::openHouseScreen);
    d.field("BuyerImages", &H::BuyerImages);
    d.field("OfferPrices", &H::OfferPrices);
    d.field("BuyerRequests", &H::BuyerRequests);
    d.field("BuyerRequestsTexts", &H::BuyerRequestsTexts);
    d.field("buyersImagesNames", &H::buyersImagesNames);
    // The flat mirrors written by refreshMirrors; from here to buyer4RequestsBool they carry the
    // four offers' texts, requests and flags through a save.
    d.field("offer1RequestsText", &H::offer1RequestsText);
    d.field("offer2RequestsText", &H::offer2RequestsText);
    d.field("offer3RequestsText", &H::offer3RequestsText);
    d.field("offer4RequestsText", &H::offer4RequestsText);
    d.field("buyer1Requests", &H::buyer1Requests);
    d.field("buyer2Requests", &H::buyer2Requests);
    d.field("buyer3Requests", &H::buyer3Requests);
    d.field("buyer4Requests", &H::buyer4Requests);
    d.field("buyer1RequestsBool", &H::buyer1RequestsBool);
    d.field("buyer2RequestsBool", &H::buyer2RequestsBool);
    d.field("buyer3RequestsBool", &H::buyer3RequestsBool);
    d.field("buyer4RequestsBool", &H::buyer4RequestsBool);
    // Crew kinds and their flags, two lists paired by position, so they have to be stored
    // together.
    d.field("activeWorkerManagerEnum", &H::activeWorkerManagerEnum);
    d.field("activeWorkerManagerBool", &H::activeWorkerManagerBool);
    d.field("miniLoading", &H::miniLoading);
    d.field("cam", &H::cam);
    d.field("soldSign", &H::soldSign);
    d.field("rentedSign", &H::rentedSign);
    d.field("isSold", &H::isSold);
    d.field("isGoodCondition", &H::isGoodCondition);
    // Counted from the start of this run of the program, so the number would mean nothing in the
    // next one.
    d.field("timeWhenPause", &H::timeWhenPause).notStored();
    // One flag for the three outdoor specs, which is why there are four pause fields for six
    // specs.
    d.field("WorkshopExteriorPause", &H::WorkshopExteriorPause);
    d.field("flooringPause", &H::flooringPause);
    d.field("kitchenPause", &H::kitchenPause);
    d.field("bathroomPause", &H::bathroomPause);
    d.field("rainyHouse", &H::rainyHouse);
    d.field("delayCount", &H::delayCount);
    d.field("isExtraTimeAdded", &H::isExtraTimeAdded);
    d.field("isPersonalPaint", &H::isPersonalPaint);
    d.field("isPersonalFlooring", &H::isPersonalFlooring);
    d.field("isPersonalBathroom", &H::isPersonalBathroom);
    d.field("isPersonalKitchen", &H::isPersonalKitchen);
    d.field("isPersonalRoof", &H::isPersonalRoof);
    d.field("isPersonalCurb", &H::isPersonalCurb);
    // Marks a fade in progress on the camera, whose ramp is not part of this record.
    d.field("startGrayScale", &H::startGrayScale).notStored();
    d.field("graySpeed", &H::graySpeed);

    // Methods that can be reached by name through the description. Changing a name here breaks
    // whoever looks it up by the old one.
    d.method("FillValues", &H::FillValues);
    d.method("BeginCustom", &H::BeginCustom);
    d.method("CustomReset", &H::CustomReset);
    d.method("DeserializeJsonBuyerRequests", &H::DeserializeJsonBuyerRequests);
    d.method("UploadToPlayfab", &H::UploadToPlayfab);
    d.method("MakeThisHouseCurrent", &H::MakeThisHouseCurrent);
    d.method("BeginTimer", &H::BeginTimer);
    d.method("BeginSpecsTimer", &H::BeginSpecsTimer);
    d.method("UpdateWorkerManager", &H::UpdateWorkerManager);
    d.method("ResetOfferPrices", &H::ResetOfferPrices);
    d.method("UpdateOffersValues", &H::UpdateOffersValues);
    d.method("CleanAllOffersLists", &H::CleanAllOffersLists);
    d.method("EnableRentObject", &H::EnableRentObject);
    d.method("SetGray", &H::SetGray);
}

ENG_COMPONENT(HouseBaseValueHolder);

}  // namespace game
