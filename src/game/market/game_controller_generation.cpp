// Generating the listing of houses for sale: which house comes next, and what it is like
// and costs.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/prediction_values.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/services/bundles_manager.hpp"

namespace game {
namespace {

// Each Lo and Hi pair goes straight to a random draw, so Hi is one more than the largest value
// wanted.
struct LevelRow {
    int32_t bedroomsLo, bedroomsHi, bathroomsLo, bathroomsHi, spaceLo, spaceHi, basePrice;
};

// Levels 1 to 20; ranges are [lo, hi) integer draws.
constexpr LevelRow kLevels[20] = {
    {2, 4, 1, 3, 1000, 1101, 40000},     {2, 4, 1, 3, 1100, 1201, 60000},     {2, 4, 1, 3, 1200, 1351, 90000},
    {2, 4, 1, 3, 1350, 1601, 130000},    {4, 6, 3, 5, 1600, 1751, 180000},    {4, 6, 3, 5, 1750, 1901, 240000},
    {4, 6, 3, 5, 1900, 2001, 310000},    {4, 6, 3, 5, 2000, 2201, 390000},    {4, 6, 3, 5, 2200, 2351, 480000},
    {4, 6, 3, 5, 2350, 2501, 580000},    {6, 8, 5, 7, 2600, 2701, 730000},    {6, 8, 5, 7, 2700, 2901, 940000},
    {6, 8, 5, 7, 2900, 3051, 1200000},   {6, 8, 5, 7, 3050, 3251, 1500000},   {8, 10, 7, 9, 3250, 3451, 1900000},
    {8, 10, 7, 9, 3450, 3701, 2300000},  {8, 10, 7, 9, 3700, 3901, 2800000},  {10, 12, 8, 11, 3900, 4101, 3400000},
    {10, 12, 8, 11, 4100, 4401, 4100000}, {10, 12, 9, 12, 4400, 4700, 5000000},
};
// Used for a level outside 1 to 20, such as the 0 that toInt gives for unreadable text. It joins
// the room counts of the middle levels to the space and price of level 20.
constexpr LevelRow kOtherLevel{4, 6, 3, 5, 4400, 4700, 5000000};
constexpr int32_t kTopLevel = 20;

// Levels start at 1 and the table at 0, hence the shift; the range test keeps the index inside the
// table.
const LevelRow& rowFor(int32_t level) { return level >= 1 && level <= 20 ? kLevels[level - 1] : kOtherLevel; }

PredictionValues* prediction() { return PredictionValues::Instance(); }

// Also true when there is no PredictionValues at all, so code behind a false result may use the
// pointer without testing it again.
bool bufferEmpty() {
    PredictionValues* p = prediction();
    return !p || p->predictedValuesBuffer.empty();
}

int32_t maxHouseLevel() {
    const InGameValuesHolder* tuning = InGameValuesHolder::Instance();
    return tuning ? tuning->maxHouseLevel : kTopLevel;
}

// Condition g, level 20 and colour 3 give "hg20c3". GenerateHouse writes the same shape into the
// prediction buffer by hand, so the two must change together.
std::string pictureKey(const std::string& condition, int32_t level, int32_t colour) {
    return "h" + condition + std::to_string(level) + "c" + std::to_string(colour);
}

// Reads leading digits, so "12c" gives 12. Text without a number or with one too large throws
// inside stoi and ends as 0.
int32_t toInt(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// Addresses a player can see right now: the other listing entries and the houses in progress.
std::vector<std::string> addressesInUse(const eng::Object* listing, const eng::Object* entry) {
    std::vector<std::string> out;
    if (listing)
        for (const eng::Object* c : listing->children()) {
            // The entry being filled is already a child of the listing, so it has to be left out,
            // and hidden entries do not keep an address from being used.
            if (c == entry || !c->activeSelf()) continue;
            const auto* e = c->GetComponent<HouseAttributesLogic>();
            if (e && e->houseAddress && !e->houseAddress->text.empty()) out.push_back(e->houseAddress->text);
        }
    if (const CurrentActiveHouses* panel = CurrentActiveHouses::Instance())
        for (const auto& h : panel->activeHouses)
            if (const auto* r = h ? h->GetComponent<HouseBaseValueHolder>() : nullptr) out.push_back(r->houseAddress);
    return out;
}

// One draw from the pool, skipping addresses already shown so that no two houses share one;
// a pool smaller than the houses on show falls back to all of it.
std::string chooseAddress(const std::vector<std::string>& pool, const std::vector<std::string>& inUse) {
    // Holds pointers into the pool to avoid copying the texts; they are valid while the pool is
    // unchanged, and the chosen one is returned as a copy.
    std::vector<const std::string*> free;
    for (const std::string& a : pool)
        if (std::find(inUse.begin(), inUse.end(), a) == inUse.end()) free.push_back(&a);
    if (free.empty())
        for (const std::string& a : pool) free.push_back(&a);
    // Reached with an empty pool; the return avoids a draw from nothing, and the house gets an
    // empty address.
    if (free.empty()) return {};
    return *free[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(free.size())))];
}

}  // namespace

// Level 1, colour 1, two bedrooms, one bathroom and six specs of 40: the part multiplier is 200,
// the rooms add 60 to the base of 40,000, and each spec adds 10 times 200. The price is 52,060.
GameController::HousePricing GameController::PriceHouse(int32_t level, int32_t colour, int32_t bedrooms,
                                                        int32_t bathrooms, const int32_t (&specs)[6]) {
    const float b = static_cast<float>(rowFor(level).basePrice);
    HousePricing out;
    out.partMultiplier = b * 0.01f * 0.5f;
    float p = b * 0.001f * 0.5f * static_cast<float>(bedrooms + bathrooms);
    // Colour 1 adds nothing and each further colour adds 1000 times the level, so level 5 in
    // colour 3 costs 10,000 more.
    p = p + static_cast<float>(rowFor(level).basePrice + level * (colour * 1000 - 1000));
    // Specs count in whole quarters.
    for (int32_t value : specs) p = p + out.partMultiplier * static_cast<float>(value / 4);
    // The fraction is cut off, not rounded.
    out.price = static_cast<int32_t>(p);
    return out;
}

// Makes the entry and settles level, colour and condition; PostHouseGeneration does the rest. The
// house in the making lives in member fields between the two, so a second call before the first is
// completed would overwrite it.
void GameController::GenerateHouse(bool _isInitialHouses, std::string _houseID, int32_t _hierarchyIndex) {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const int32_t playerLevel = wallet ? wallet->level : 0;
    PredictionValues* predicted = prediction();

    // At the top level an empty buffer is refilled with one good level 20 house, so the prediction
    // branch below is taken and not the one that follows the bought house.
    if (bufferEmpty() && playerLevel == kTopLevel && predicted) {
        // Runs through colours 1 to 4 and back to 1: 3 gives 4, and 4 gives 1.
        colorMaxHouse = (colorMaxHouse % 4) + 1;
        predicted->predictedValuesBuffer.push_back("hg20c" + std::to_string(colorMaxHouse));
    }
    // A batch entry has nothing to go on once the prediction has run dry.
    if (_isInitialHouses && bufferEmpty()) {
        eng::Log::error("GenerateHouse: no predicted house left for the listing");
        return;
    }

    eng::Object* templ = houseTemplate.get();
    if (!templ) {
        eng::Log::error("GenerateHouse: no listing-entry template");
        return;
    }
    eng::Object* entry = world().Instantiate(*templ, houseParent.get());
    entry->setPosition(templ->position());
    entry->localScale = templ->localScale;
    entry->SetActive(true);
    // The way PostHouseGeneration finds the entry, possibly much later; it tests this reference in
    // case the entry has gone.
    temp = eng::Ref<eng::Object>(entry);

    // Clears what the previous house left, because some fields are not set on every path: an
    // unknown condition sets neither picture nor id.
    houseImage = eng::Picture();
    houselevel = houseColor = price = bedroomsCount = bathroomsCount = space = 0;
    paint = flooring = bathroom = kitchen = roof = curb = 0;
    address.clear();
    houseID.clear();
    houseCondition.clear();

    if (!bufferEmpty()) {
        // The three reads belong to one predicted house, which stays in the buffer until
        // PostHouseGeneration flushes it.
        houselevel = toInt(predicted->GetPredictedValues(PredictionValues::ValueType::level));
        houseColor = toInt(predicted->GetPredictedValues(PredictionValues::ValueType::color));
        houseCondition = predicted->GetPredictedValues(PredictionValues::ValueType::condition);
        lastHouseLevel = houselevel;
        lastHouseColor = houseColor;
    } else {
        // Keeps what stands before the first underscore, so "hg3c2_7" becomes "hg3c2"; an id
        // without an underscore is used whole.
        const std::string boughtKey = _houseID.substr(0, _houseID.find('_'));
        const int32_t l = PredictionValues::ExtractLevel(boughtKey);
        const int32_t k = PredictionValues::ExtractColor(boughtKey);
        const int32_t loadLevel = wallet ? wallet->levelHouseGeneration : 0;
        if (l > loadLevel) {
            // Above what the player could buy at load time: go on from the last house made.
            if (lastHouseColor == 4) {
                houseColor = 1;
                // After level 3 in colour 4 comes level 4 in colour 1. At the highest level the
                // level stands still and the colours start over.
                houselevel = std::min(lastHouseLevel + 1, maxHouseLevel());
            } else {
                houseColor = lastHouseColor + 1;
                houselevel = lastHouseLevel;
            }
            lastHouseLevel = houselevel;
            lastHouseColor = houseColor;
        } else {
            houselevel = l;
            // The replacement keeps the bought house's level in the next colour, with 4 going back
            // to 1, and takes its place in the list. The last-made level and colour are left
            // alone, so the other branch goes on from where it was.
            houseColor = k == 4 ? 1 : k + 1;
            entry->SetSiblingIndex(_hierarchyIndex);
        }
        const int pick = eng::Random::Range(0, static_cast<int>(houseConditionArray.size()));
        // The test covers an empty array, for which no index is valid; the condition then stays
        // empty.
        if (pick >= 0 && pick < static_cast<int>(houseConditionArray.size())) houseCondition = houseConditionArray[pick];
    }

    const std::string key = pictureKey(houseCondition, houselevel, houseColor);
    // A batch house is completed at once and asks for no download.
    if (_isInitialHouses) {
        PostHouseGeneration();
        return;
    }
    // The replacement is completed when its picture arrives.
    isNeedToRaisePrices = true;
    if (auto* bundles = BundlesManager::Instance()) {
        bundles->isOnDemand = true;
        bundles->onDemandHouseIDs.push_back(key);
        bundles->InitAssetBundleCheckAndDownload(key);
    }
}

// Completes the house that GenerateHouse began: draws address, specs, rooms and space, prices it
// and fills the entry. Level, colour and condition must already be in the fields.
void GameController::PostHouseGeneration() {
    eng::Object* entry = temp.get();
    if (!entry) {
        eng::Log::error("PostHouseGeneration: the listing entry is gone");
        return;
    }
    isOneStory = houselevel >= 1 && houselevel <= 4;
    address = chooseAddress(addressPool, addressesInUse(houseParent.get(), entry));

    HousesHolderManager* pictures = HousesHolderManager::Instance();
    // Left at zero for a condition other than g or r, which makes roof and curb 0 below.
    int32_t roofLo = 0, roofHi = 0;
    if (houseCondition == "g" || houseCondition == "r") {
        const bool good = houseCondition == "g";
        if (pictures) {
            houseImage = pictures->GetHouse(good ? HouseCondition::Good : HouseCondition::Ruined, houselevel, houseColor);
            // GetHouseID takes no arguments, so it is called straight after GetHouse and not
            // before.
            houseID = pictures->GetHouseID();
        }
        // A good house draws roof and curb from 30 to 89, a ruined one from 10 to 19; the four
        // indoor and paint specs do not depend on the condition.
        roofLo = good ? 30 : 10;
        roofHi = good ? 90 : 20;
        if (!houseImage) eng::Log::error("No picture for " + pictureKey(houseCondition, houselevel, houseColor));
    }
    paint = eng::Random::Range(10, 90);
    flooring = eng::Random::Range(10, 90);
    bathroom = eng::Random::Range(10, 90);
    kitchen = eng::Random::Range(10, 90);
    roof = roofHi > 0 ? eng::Random::Range(roofLo, roofHi) : 0;
    curb = roofHi > 0 ? eng::Random::Range(roofLo, roofHi) : 0;

    const LevelRow& row = rowFor(houselevel);
    // Level 1 gives 2 or 3 bedrooms, 1 or 2 bathrooms and a space of 1000 to 1100.
    bedroomsCount = eng::Random::Range(row.bedroomsLo, row.bedroomsHi);
    bathroomsCount = eng::Random::Range(row.bathroomsLo, row.bathroomsHi);
    space = eng::Random::Range(row.spaceLo, row.spaceHi);

    const int32_t specs[6] = {paint, flooring, bathroom, kitchen, roof, curb};
    const HousePricing pricing = PriceHouse(houselevel, houseColor, bedroomsCount, bathroomsCount, specs);
    price = pricing.price;
    // Keeps a replacement from costing less than lastHousePrice. With 60,000 there and 52,060
    // computed, the price becomes 60,500 to 61,000; an equal or higher one stands.
    if (isNeedToRaisePrices && lastHousePrice > price) price = lastHousePrice + eng::Random::Range(500, 1001);
    allhousePrices.push_back(price);

    if (auto* listing = entry->GetComponent<HouseAttributesLogic>())
        listing->FillHouseAttributes(houseImage, price, houseID, isOneStory, std::to_string(bedroomsCount),
                                     std::to_string(bathroomsCount), eng::formatN0(space), address,
                                     houseValueStatus::normal, static_cast<float>(paint), static_cast<float>(flooring),
                                     static_cast<float>(bathroom), static_cast<float>(kitchen),
                                     static_cast<float>(roof), static_cast<float>(curb), pricing.partMultiplier, space);
    // Comes last, once the predicted house is on the listing, so that the next call reads the
    // following one. A house made without a prediction finds the buffer empty and removes nothing.
    if (!bufferEmpty()) prediction()->FlushLastElement();
}

}  // namespace game
