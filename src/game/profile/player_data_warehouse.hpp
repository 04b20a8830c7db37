#pragma once
// The player's profile while the game runs: the local mirrors of the two backend balances,
// the level, the tutorial and leaderboard flags, and the four cached leaderboards. Every
// balance change is reported here; the level, the tutorial flag and the last sold house
// are persisted as player data through the gateway.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "game/common/enums.hpp"
#include "game/common/single_instance.hpp"
#include "game/profile/last_house_bought.hpp"
#include "game/profile/leaderboard_entry.hpp"

namespace game {

class PlayerDataWarehouse : public eng::Component, public SingleInstance<PlayerDataWarehouse> {
public:
    using CurrencyType = game::CurrencyType;
    using LastHouseBought = game::LastHouseBought;

    int32_t cash = 0;
    int32_t gems = 0;
    int32_t level = 0;
    int32_t levelHouseGeneration = 0;
    bool isTutorialFinished = false;
    bool kickLeaderboard = false;
    bool isLeaderboardRefresh = false;
    std::vector<PlayerLeaderboardEntry> globalLeaderboardData;
    std::vector<PlayerLeaderboardEntry> currentPlayerGlobalLeaderboard;
    std::vector<PlayerLeaderboardEntry> friendLeaderboardData;
    std::vector<PlayerLeaderboardEntry> currentPlayerFriendLeaderboard;

    static constexpr double kCashCheckDelay = 6.0;

    void Start() override;

    // Sets one local balance, with sound and animation feedback; never talks to the backend.
    void ChangeVirtualCurrency(CurrencyType _ct, int32_t _balance);
    void RefreshValues();
    // Recomputes the level from cash and stores a change.
    void UpdatePlayerLevel();
    // The level the cash balance gives, or none at 40,000 or less (the level stays).
    static std::optional<int32_t> LevelForCash(int32_t cash);
    bool IsTutorialsFinished();
    void PinLastHouseBought(const std::string& _houseID, const std::string& _baseHouseID, int32_t _spentValue,
                            int32_t _soldValue, int32_t _houseIndex);
    void FetchLeaderboardData(bool _isRefresh);
    // The leaderboard screen of the game scene rebuilds its rows from the lists.
    void TriggerLeaderboardUnload();
    void FillGlobalLeaderboardData(std::vector<PlayerLeaderboardEntry> rows);
    void FillCurrentPlayerLeaderboard(std::vector<PlayerLeaderboardEntry> rows);
    void FillFriendLeaderboard(std::vector<PlayerLeaderboardEntry> rows);
    void FillCurrentPlayerFriendLeaderboard(std::vector<PlayerLeaderboardEntry> rows);
    // Rolls back the cash credit of a sale the app did not see through.
    void DelayedCashCheck();

    static void describe(eng::Describe<PlayerDataWarehouse>& d);

private:
    void reportProgression(int32_t levelNumber);
};

}  // namespace game
