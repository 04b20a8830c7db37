/*
 * Fills a queue of picture keys for coming listing entries and takes keys apart again into level,
 * colour and condition. Predict appends keys for levels up to the player's, then for the next few,
 * then for rented houses; BeginPrediction afterwards has the BundlesManager update its path list.
 * Reading does not consume: GetPredictedValues looks at the front key, so all parts of one house
 * must be read before FlushLastElement moves on to the next.
 */
#include "game/market/prediction_values.hpp"

#include <algorithm>
#include <regex>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/services/bundles_manager.hpp"

namespace game {
namespace {

const char* const kConditions[] = {"g", "r"};

// The digit runs of a picture key, as integers; a run too long for an int counts as 0.
std::vector<int32_t> digitRuns(const std::string& key) {
    static const std::regex runs("([\\d]+)");
    std::vector<int32_t> out;
    for (auto it = std::sregex_iterator(key.begin(), key.end(), runs); it != std::sregex_iterator(); ++it) {
        const std::string digits = (*it)[1].str();
        // Nine digits always fit an int32_t, while ten may not and would make stoi throw. Pushing
        // 0 instead of skipping the run keeps the colour in second place.
        out.push_back(digits.size() > 9 ? 0 : std::stoi(digits));
    }
    return out;
}

std::string cutAtUnderscore(const std::string& id) { return id.substr(0, id.find('_')); }

}  // namespace

void PredictionValues::Awake() { ClaimInstance(this); }

// "g", 3 and 2 give "hg3c2". The "c" keeps the two numbers apart; without it they would be read
// back as one level, 32.
std::string PredictionValues::PictureKey(const std::string& condition, int32_t level, int32_t color) {
    return "h" + condition + std::to_string(level) + "c" + std::to_string(color);
}

// Without a BundlesManager the predicted keys still stand in the buffer; only the fetching is left
// out.
void PredictionValues::BeginPrediction() {
    Predict();
    if (auto* bundles = BundlesManager::Instance()) bundles->UpdateAssetPathListWithPriority();
    else eng::Log::error("BeginPrediction: no BundlesManager to fetch the predicted houses");
}

void PredictionValues::Predict() {
    const InGameValuesHolder* tuning = InGameValuesHolder::Instance();
    const int32_t maxLevel = tuning ? tuning->maxHouseLevel : InGameValuesHolder::kTopHouseLevel;
    // Without tuning values the count is 0, so the loop over higher levels adds nothing, while the
    // other two steps still run.
    const int32_t wanted = tuning ? tuning->numberOfHousesToPredict : 0;
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const int32_t level = wallet ? wallet->level : 0;
    BundlesManager* bundles = BundlesManager::Instance();
    // Compares with the download's priority list, not with the buffer, so a key can stand in the
    // buffer twice.
    auto alreadyFirst = [&](const std::string& key) {
        if (!bundles) return false;
        const auto& first = bundles->PriorityPlayfabAssetPaths;
        return std::find(first.begin(), first.end(), key) != first.end();
    };
    auto append = [&](const std::string& key) {
        if (!alreadyFirst(key)) predictedValuesBuffer.push_back(key);
    };

    // One random key per level, from nine below the player's up to it: level 15 gives 6 to 15,
    // level 3 gives 1 to 3, level 0 none. The wanted count does not limit this loop. The inner max
    // keeps the upper bound from falling below 1, which std::clamp requires.
    for (int32_t i = std::clamp(level - 9, 1, std::max(1, maxLevel)); i <= level; ++i) {
        const int32_t color = eng::Random::Range(1, 5);
        const std::string condition = kConditions[eng::Random::Range(0, 2)];
        append(PictureKey(condition, i, color));
    }
    // Tops the buffer up from at most three levels above the player's. With 6 wanted and 3 keys
    // present, level 3 adds level 4 in colours 1 to 3, provided none is skipped as already listed.
    for (int32_t j = level + 1; j <= level + 3 && j <= maxLevel; ++j) {
        for (int32_t color = 1; color <= 4; ++color) {
            // Counts everything in the buffer, older keys included. The break leaves only the
            // colour loop, but the next level meets the same test at once.
            if (static_cast<int32_t>(predictedValuesBuffer.size()) >= wanted) break;
            const std::string condition = kConditions[eng::Random::Range(0, 2)];
            append(PictureKey(condition, j, color));
        }
    }
    // Rented houses are added whatever the count; their IDs carry a suffix, which is cut off to
    // get the picture key.
    if (const PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance())
        for (const RentHouse& house : rentals->RentHouses) append(cutAtUnderscore(house.houseId));
}

std::string PredictionValues::GetPredictedValues(ValueType _vt) {
    if (predictedValuesBuffer.empty()) return "";
    const std::string& key = predictedValuesBuffer.front();
    switch (_vt) {
        case ValueType::level: return std::to_string(ExtractLevel(key));
        case ValueType::color: return std::to_string(ExtractColor(key));
        case ValueType::condition: {
            const char c = ExtractCondition(key);
            // A key too short to have a condition gives '\0', which must become an empty string,
            // not a string holding a NUL character.
            return c ? std::string(1, c) : "";
        }
    }
    // Reached only by a number outside the enum, cast to ValueType.
    return "";
}

// Removes the front element, the one GetPredictedValues reads, not the one at the back. On an
// empty buffer it does nothing.
void PredictionValues::FlushLastElement() {
    if (!predictedValuesBuffer.empty()) predictedValuesBuffer.erase(predictedValuesBuffer.begin());
}

// A full house ID works as well: "hr12c3_123456" has the runs 12, 3 and 123456, and only the first
// two are ever used.
int32_t PredictionValues::ExtractLevel(const std::string& houseStr) {
    eng::Log::debug(houseStr);
    const auto runs = digitRuns(houseStr);
    return runs.empty() ? 0 : runs[0];
}

int32_t PredictionValues::ExtractColor(const std::string& houseStr) {
    eng::Log::debug(houseStr);
    const auto runs = digitRuns(houseStr);
    return runs.size() < 2 ? 0 : runs[1];
}

char PredictionValues::ExtractCondition(const std::string& houseStr) {
    eng::Log::debug(houseStr);
    return houseStr.size() > 1 ? houseStr[1] : '\0';
}

void PredictionValues::describe(eng::Describe<PredictionValues>& d) {
    d.field("predictedValuesBuffer", &PredictionValues::predictedValuesBuffer);
    d.method("BeginPrediction", &PredictionValues::BeginPrediction);
    d.method("Predict", &PredictionValues::Predict);
    d.method("GetPredictedValues", &PredictionValues::GetPredictedValues);
    d.method("FlushLastElement", &PredictionValues::FlushLastElement);
}

ENG_COMPONENT(PredictionValues);

}  // namespace game
