/*
 * Loads the player in two chained backend reads: balances first, then the stored user data.
 * FetchData sends the first read, UnloadFetchResult puts the balances into PlayerDataWarehouse and
 * sends the second, and GetUserDataSuccess sorts the stored keys into wallet fields and picture
 * requests. inFlight_ spans both reads, so a second FetchData is ignored until the chain ends in
 * GetUserDataSuccess or stopped. Failed reads meet in stopped, which puts the retry offer on the
 * loading screen.
 */
#include "game/profile/player_fetch_data.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/market/prediction_values.hpp"
#include "game/profile/last_house_bought.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/services/bundles_manager.hpp"
#include "game/ui/loading_manager.hpp"

namespace game {
namespace {

// Accepts both shapes of a stored entry: {"Value": "3"} and a bare "3" each give "3". A number,
// null or an object without a string Value gives an empty string, so callers need no type checks
// of their own.
std::string textOf(const eng::Json& entry) {
    if (entry.is_object()) {
        auto v = entry.find("Value");
        if (v != entry.end() && v->is_string()) return v->get<std::string>();
    }
    return entry.is_string() ? entry.get<std::string>() : "";
}

// Without a gateway nothing is sent and neither callback runs, so no caller may depend on a reply.
void writeKey(const std::string& key, const std::string& value, PlayfabManager::OnSuccess onSuccess = nullptr,
              PlayfabManager::OnError onError = nullptr) {
    if (PlayfabManager* gateway = PlayfabManager::Instance())
        gateway->UpdateUserData(PlayfabManager::DataMap{{key, value}}, std::move(onSuccess), std::move(onError));
}

// Appends to the priority list without looking for duplicates; a house that has several records is
// queued once per record.
void firstFetch(const std::string& pictureId) {
    if (pictureId.empty()) return;
    if (BundlesManager* bundles = BundlesManager::Instance()) bundles->PriorityPlayfabAssetPaths.push_back(pictureId);
}

}  // namespace

void PlayerFetchData::Awake() { ClaimInstance(this); }

std::string PlayerFetchData::PictureIdOfRecordKey(const std::string& key) {
    if (key.size() <= 2) return "";
    const std::string rest = key.substr(0, key.size() - 2);
    // Without a '_' find returns npos and substr keeps the whole text, so "hr5i1" gives "hr5".
    return rest.substr(0, rest.find('_'));
}

// The two-character limit and the digit test come before stoi, which therefore can neither throw
// nor overflow. "7" and "07" both give 7, while "21", "-1" and an empty text give nothing.
std::optional<int32_t> PlayerFetchData::ParseLevel(const std::string& value) {
    if (value.empty() || value.size() > 2 || !std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const int32_t level = std::stoi(value);
    if (level > 20) return std::nullopt;
    return level;
}

void PlayerFetchData::FetchData() {
    if (inFlight_) return;
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        FetchError(plat::BackendError{0, "no backend gateway"});
        return;
    }
    // Set before the request goes out and left set when the second read starts, because that read
    // belongs to the same load.
    inFlight_ = true;
    eng::Ref<PlayerFetchData> self(this);
    gateway->FetchPlayerInventoryAndCurrencies(
        [self](const eng::Json& result) {
            if (self) self->UnloadFetchResult(result);
        },
        [self](const plat::BackendError& error) {
            if (self) self->FetchError(error);
        });
}

void PlayerFetchData::UnloadFetchResult(const eng::Json& result) {
    eng::Log::debug("Fetch Success");
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const eng::Json* balances = result.is_object() && result.contains("VirtualCurrency") ? &result["VirtualCurrency"]
                                                                                          : nullptr;
    // Pairs each backend currency code with the wallet member it fills, so a further currency
    // needs just one more row here.
    const std::pair<const char*, int32_t PlayerDataWarehouse::*> currencies[] = {{"CH", &PlayerDataWarehouse::cash},
                                                                                  {"GM", &PlayerDataWarehouse::gems}};
    for (const auto& [code, member] : currencies) {
        // Tests every level of the reply before reading it; a balance sent as text or as a
        // fraction counts as absent.
        const bool present = balances && balances->is_object() && balances->contains(code) &&
                             (*balances)[code].is_number_integer();
        if (!present) {
            // The backend answers every currency of the game; the wallet keeps what it has.
            eng::Log::error(std::string("Fetch Success without a balance of ") + code);
            continue;
        }
        if (wallet) wallet->*member = (*balances)[code].get<int32_t>();
    }

    // Looked up again because this runs in a later reply, when the gateway FetchData used may be
    // gone.
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        UserDataReadFailed(plat::BackendError{0, "no backend gateway"});
        return;
    }
    eng::Ref<PlayerFetchData> self(this);
    gateway->GetUserData(
        std::nullopt,
        [self](const eng::Json& data) {
            if (self) self->GetUserDataSuccess(data);
        },
        [self](const plat::BackendError& error) {
            if (self) self->UserDataReadFailed(error);
        });
}

void PlayerFetchData::GetUserDataSuccess(const eng::Json& result) {
    // Cleared before the wallet check, so the early return below does not block a later FetchData.
    inFlight_ = false;
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    if (!wallet) {
        eng::Log::error("GetUserDataSuccess: no PlayerDataWarehouse to fill");
        return;
    }
    std::optional<std::string> kick, tutorial;
    const eng::Json* data = result.is_object() && result.contains("Data") ? &result["Data"] : nullptr;
    if (data && data->is_object()) {
        for (const auto& [key, entry] : data->items()) {
            const std::string value = textOf(entry);
            // A key that starts with 'h' is taken as a house record; its value is not used here,
            // since the picture id comes from the key alone.
            if (!key.empty() && key[0] == 'h') {
                const std::string id = PictureIdOfRecordKey(key);
                firstFetch(id);
                // An id containing 'r' requests a second picture, with every 'r' turned into 'g':
                // "hr5c2" also queues "hg5c2".
                if (id.find('r') != std::string::npos) {
                    std::string renovated = id;
                    std::replace(renovated.begin(), renovated.end(), 'r', 'g');
                    firstFetch(renovated);
                    eng::Log::error("Add a fix ");
                }
            } else if (key == "level") {
                const auto level = ParseLevel(value);
                if (!level) eng::Log::error("The stored level \"" + value + "\" is not a level from 0 to 20; taken as 0");
                wallet->level = level.value_or(0);
                // Both level fields start from the same stored value.
                wallet->levelHouseGeneration = wallet->level;
            } else if (key == "lasthouse") {
                LastHouseBought last;
                std::string why;
                // The record is parsed only to learn which picture to fetch early; the wallet
                // receives nothing from it.
                if (eng::fromRecordText(value, last, &why)) firstFetch(last.houseID);
                else eng::Log::error("The stored last house does not read: " + why);
            } else if (key == "kickLeaderboard") {
                kick = value;
            } else if (key == "tutfinished") {
                tutorial = value;
            }
        }
    }

    eng::Ref<PlayerFetchData> self(this);
    auto levelWritten = [self](const eng::Json& r) {
        if (self) self->SetPlayerLevelSuccess(r);
    };
    auto writeFailed = [self](const plat::BackendError& e) {
        if (self) self->GetUserDataFailed(e);
    };
    // Level 0 covers a player with no stored level as well as a stored text that ParseLevel
    // refused, so an unreadable value is replaced by "0" on the backend.
    if (wallet->level == 0) writeKey("level", "0", levelWritten, writeFailed);

    if (kick) {
        wallet->kickLeaderboard = *kick == "true";
    } else {
        // Pushes the sold-houses statistic once, on this run only.
        wallet->kickLeaderboard = true;
        writeKey("kickLeaderboard", "false");
    }

    if (tutorial) {
        eng::Log::debug(*tutorial);
        wallet->isTutorialFinished = *tutorial == "true";
    } else {
        // With no stored flag the wallet works out the answer, and storing it lets the next load
        // take the branch above.
        wallet->isTutorialFinished = wallet->IsTutorialsFinished();
        writeKey("tutfinished", wallet->isTutorialFinished ? "true" : "false");
    }

    // Started last, once the level and both flags are in the wallet.
    if (PredictionValues* prediction = PredictionValues::Instance()) prediction->BeginPrediction();
    else eng::Log::error("GetUserDataSuccess: no PredictionValues to start");
}

void PlayerFetchData::SetPlayerLevelSuccess(const eng::Json&) {}

void PlayerFetchData::GetUserDataFailed(const plat::BackendError&) {}

// Also called by FetchData itself when there is no gateway, before inFlight_ was set; clearing the
// flag again does no harm.
void PlayerFetchData::FetchError(const plat::BackendError& error) {
    eng::Log::error("Fetch Error: " + error.message);
    stopped();
}

void PlayerFetchData::UserDataReadFailed(const plat::BackendError&) { stopped(); }

void PlayerFetchData::stopped() {
    inFlight_ = false;
    // Without the data nothing further can load; the player gets a way to try again.
    if (LoadingManager* loading = LoadingManager::Instance()) loading->ShowLoadFailed();
}

void PlayerFetchData::describe(eng::Describe<PlayerFetchData>& d) { d.method("FetchData", &PlayerFetchData::FetchData); }

ENG_COMPONENT(PlayerFetchData);

}  // namespace game
