/*
 * Holds the player's balances, level and leaderboard lists in memory and reports progress to the
 * backend through the gateway. A new balance enters by ChangeVirtualCurrency, which sets off sound
 * and animation before the display is refreshed; UpdatePlayerLevel derives the level from the
 * cash. FetchLeaderboardData fills the four lists by requests made in a row and, on a refresh, has
 * the leaderboard screen filled anew at the end. A delayed check settles an offer left open in the
 * preferences.
 */
#include "game/profile/player_data_warehouse.hpp"

#include <array>
#include <utility>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/ui/sounds_controller.hpp"
#include "platform/analytics/analytics.hpp"

namespace game {
namespace {

constexpr const char* kStatistic = "Profit";

const std::array<const char*, 7> kTutorialKeys{"tut_HUD",        "tut_managers",   "tut_workshop", "tut_rain",
                                                "tut_renovationManagers", "tut_storelisting", "tut_openhouse"};

void logUpdateSuccess(const eng::Json&) { eng::Log::debug("UpdateUserDataSuccess"); }
void logUpdateFailure(const plat::BackendError& e) {
    eng::Log::error("UpdateUserDataFailed error: " + PlayfabManager::ErrorText(e));
}
void logLeaderboardFailure(const plat::BackendError& e) {
    eng::Log::error("LeaderboardFailed error: " + PlayfabManager::ErrorText(e));
}

}  // namespace

void PlayerDataWarehouse::Start() {
    // An object that does not get the instance starts no timer for the offer check.
    if (!ClaimInstance(this)) return;
    after(kCashCheckDelay, [this] { DelayedCashCheck(); }, "DelayedCashCheck");
}

// _balance is the new total, not a difference. Every type other than gems is treated as cash.
void PlayerDataWarehouse::ChangeVirtualCurrency(CurrencyType _ct, int32_t _balance) {
    GameController* gc = GameController::Instance();
    if (_ct == CurrencyType::gems) {
        // The comparison needs the old balance, so it comes before the assignment. An equal
        // balance counts as not risen: no sound plays and the animation gets false.
        const bool rose = gems < _balance;
        if (rose)
            if (auto* sounds = SoundsController::Instance()) sounds->EarnedGems();
        if (gc) gc->GemsDropAnimation(rose);
        gems = _balance;
    } else {
        const bool rose = cash < _balance;
        if (rose)
            if (auto* sounds = SoundsController::Instance()) sounds->CollectedMoney();
        if (gc) gc->CashDropAnimation(rose);
        cash = _balance;
    }
    RefreshValues();
}

void PlayerDataWarehouse::RefreshValues() {
    if (GameController* gc = GameController::Instance()) gc->UpdateCurrencies();
}

// The index of the first bound that is not below the cash is the level: 100000 gives 0, 100001
// gives 1, 6000000 gives 19 and 6000001 gives 20. Up to 40000 there is no level at all, which is
// not the same as level 0.
std::optional<int32_t> PlayerDataWarehouse::LevelForCash(int32_t c) {
    // Upper bound (inclusive) of each level's band; above the last one is level 20.
    static const std::array<int32_t, 20> upper{100000,  140000,  170000,  220000,  300000,  360000,  440000,
                                               480000,  620000,  680000,  900000,  1100000, 1350000, 1750000,
                                               2050000, 2550000, 3200000, 4000000, 4900000, 6000000};
    if (c <= 40000) return std::nullopt;
    for (size_t i = 0; i < upper.size(); ++i)
        if (c <= upper[i]) return static_cast<int32_t>(i);
    return 20;
}

void PlayerDataWarehouse::reportProgression(int32_t levelNumber) {
    if (auto* analytics = world().service<plat::Analytics>())
        analytics->progression("complete", "Level" + std::to_string(levelNumber), eng::Time::nowUtc());
}

// The level follows the present cash in both directions: at level 3 with 150000 cash the target is
// 2, and the level drops. With no band or an unchanged level, Level0 is reported and nothing is
// uploaded.
void PlayerDataWarehouse::UpdatePlayerLevel() {
    const auto target = LevelForCash(cash);
    if (!target || *target == level) {
        reportProgression(0);
        return;
    }
    reportProgression(*target);
    level = *target;
    if (auto* gateway = PlayfabManager::Instance())
        gateway->UpdateUserData(PlayfabManager::DataMap{{"level", std::to_string(level)}}, logUpdateSuccess,
                                logUpdateFailure);
}

// The keys are read on each call, ahead of the flag, so a key set back to another value makes the
// answer false again. The flag keeps later calls from repeating the upload once all seven were
// found at 1.
bool PlayerDataWarehouse::IsTutorialsFinished() {
    for (const char* key : kTutorialKeys)
        if (eng::Prefs::GetInt(key, 0) != 1) return false;
    if (isTutorialFinished) return true;
    isTutorialFinished = true;
    if (auto* gateway = PlayfabManager::Instance())
        gateway->UpdateUserData(PlayfabManager::DataMap{{"tutfinished", "true"}}, nullptr, nullptr);
    return true;
}

// _houseID goes into the record, while _baseHouseID and the index only form the key in the key
// list: base b7 with index 3 gives b7i3. Both travel in one UpdateUserData call.
void PlayerDataWarehouse::PinLastHouseBought(const std::string& _houseID, const std::string& _baseHouseID,
                                             int32_t _spentValue, int32_t _soldValue, int32_t _houseIndex) {
    LastHouseBought last;
    last.houseID = _houseID;
    last.spentValue = _spentValue;
    last.soldValue = _soldValue;
    const std::string recordKey = _baseHouseID + "i" + std::to_string(_houseIndex);
    eng::Log::debug("REmoveHOUSE: " + recordKey);
    if (auto* gateway = PlayfabManager::Instance())
        gateway->UpdateUserData(PlayfabManager::DataMap{{"lasthouse", eng::toRecordText(last)}}, logUpdateSuccess,
                                logUpdateFailure, PlayfabManager::KeyList{recordKey});
}

// Each request goes out from the success callback of the one before, in the order global, around
// the player, friends, friends around the player. A failure is logged and ends the chain: lists
// already answered are new, the others keep their earlier rows, and the screen is not refilled.
void PlayerDataWarehouse::FetchLeaderboardData(bool _isRefresh) {
    isLeaderboardRefresh = _isRefresh;
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) return;
    eng::Ref<PlayerDataWarehouse> self(this);
    eng::Ref<PlayfabManager> gw(gateway);
    gateway->GetLeaderboard(
        kStatistic,
        [self, gw](const eng::Json& reply) {
            if (!self || !gw) return;
            self->FillGlobalLeaderboardData(ReadLeaderboardRows(reply));
            gw->GetLeaderboardAroundPlayer(
                kStatistic,
                [self, gw](const eng::Json& reply) {
                    if (!self || !gw) return;
                    self->FillCurrentPlayerLeaderboard(ReadLeaderboardRows(reply));
                    gw->GetFriendsLeaderboard(
                        kStatistic,
                        [self, gw](const eng::Json& reply) {
                            if (!self || !gw) return;
                            eng::Log::debug("GetFriendLeaderboardSuccess");
                            self->FillFriendLeaderboard(ReadLeaderboardRows(reply));
                            gw->GetFriendLeaderboardAroundPlayer(
                                kStatistic,
                                [self](const eng::Json& reply) {
                                    if (!self) return;
                                    eng::Log::debug("GetFriendLeaderboardAroundPlayerSuccess");
                                    self->FillCurrentPlayerFriendLeaderboard(ReadLeaderboardRows(reply));
                                    // The screen draws on all four lists, so it is refilled only
                                    // after the last one is in. The flag is cleared after the call
                                    // and is still true when the refill begins.
                                    if (self->isLeaderboardRefresh) {
                                        self->TriggerLeaderboardUnload();
                                        self->isLeaderboardRefresh = false;
                                    }
                                },
                                logLeaderboardFailure);
                        },
                        logLeaderboardFailure);
                },
                logLeaderboardFailure);
        },
        logLeaderboardFailure);
}

// Despite the name, this starts the board's lists over and fills them from the wallet. Without a
// game controller or a board on the screen nothing happens.
void PlayerDataWarehouse::TriggerLeaderboardUnload() {
    const GameController* gc = GameController::Instance();
    if (auto* board = gc ? LeaderboardManager::Of(gc->LeaderboardScreen.get()) : nullptr) board->UnloadLeaderboard(true);
}

// Like the three setters below, this replaces the whole list, so rows of an earlier fetch do not
// mix with new ones.
void PlayerDataWarehouse::FillGlobalLeaderboardData(std::vector<PlayerLeaderboardEntry> rows) {
    globalLeaderboardData = std::move(rows);
}
void PlayerDataWarehouse::FillCurrentPlayerLeaderboard(std::vector<PlayerLeaderboardEntry> rows) {
    currentPlayerGlobalLeaderboard = std::move(rows);
}
void PlayerDataWarehouse::FillFriendLeaderboard(std::vector<PlayerLeaderboardEntry> rows) {
    friendLeaderboardData = std::move(rows);
}
void PlayerDataWarehouse::FillCurrentPlayerFriendLeaderboard(std::vector<PlayerLeaderboardEntry> rows) {
    currentPlayerFriendLeaderboard = std::move(rows);
}

// A missing OfferComplete reads as 1, meaning there is nothing to settle. With 0 the cash is taken
// from the preferences directly, without the sound, animation and display refresh of
// ChangeVirtualCurrency, and the offer is subtracted on the backend.
void PlayerDataWarehouse::DelayedCashCheck() {
    if (eng::Prefs::GetInt("OfferComplete", 1) != 0) return;
    cash = eng::Prefs::GetInt("CurrentCash", 0);
    const int32_t offer = eng::Prefs::GetInt("CurrentOffer", 0);
    if (auto* gateway = PlayfabManager::Instance())
        gateway->SubtractUserCurrency(
            offer, kCashCode,
            [](const eng::Json& reply) {
                const auto balance = reply.is_object() && reply.contains("Balance") ? reply["Balance"].dump() : "";
                eng::Log::debug("SubtractUnCompleteSuccess: " + balance);
            },
            nullptr);
    // Set right after the request, without waiting for its answer, so a later check does not
    // subtract the same offer again.
    eng::Prefs::SetInt("OfferComplete", 1);
}

void PlayerDataWarehouse::describe(eng::Describe<PlayerDataWarehouse>& d) {
    d.field("cash", &PlayerDataWarehouse::cash).notStored();
    d.field("gems", &PlayerDataWarehouse::gems).notStored();
    d.field("level", &PlayerDataWarehouse::level).notStored();
    d.field("levelHouseGeneration", &PlayerDataWarehouse::levelHouseGeneration).notStored();
    d.field("isTutorialFinished", &PlayerDataWarehouse::isTutorialFinished).notStored();
    d.field("kickLeaderboard", &PlayerDataWarehouse::kickLeaderboard).notStored();
    d.field("isLeaderboardRefresh", &PlayerDataWarehouse::isLeaderboardRefresh).notStored();
    d.field("globalLeaderboardData", &PlayerDataWarehouse::globalLeaderboardData).notStored();
    d.field("currentPlayerGlobalLeaderboard", &PlayerDataWarehouse::currentPlayerGlobalLeaderboard).notStored();
    d.field("friendLeaderboardData", &PlayerDataWarehouse::friendLeaderboardData).notStored();
    d.field("currentPlayerFriendLeaderboard", &PlayerDataWarehouse::currentPlayerFriendLeaderboard).notStored();
    d.method("RefreshValues", &PlayerDataWarehouse::RefreshValues);
    d.method("UpdatePlayerLevel", &PlayerDataWarehouse::UpdatePlayerLevel);
    d.method("IsTutorialsFinished", &PlayerDataWarehouse::IsTutorialsFinished);
    d.method("PinLastHouseBought", &PlayerDataWarehouse::PinLastHouseBought);
    d.method("FetchLeaderboardData", &PlayerDataWarehouse::FetchLeaderboardData);
    d.method("TriggerLeaderboardUnload", &PlayerDataWarehouse::TriggerLeaderboardUnload);
    d.method("DelayedCashCheck", &PlayerDataWarehouse::DelayedCashCheck);
    d.method("ChangeVirtualCurrency", &PlayerDataWarehouse::ChangeVirtualCurrency);
}

ENG_COMPONENT(PlayerDataWarehouse);

}  // namespace game
