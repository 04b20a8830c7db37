#include "game/profile/leaderboard_manager.hpp"

#include "game/profile/player_data_warehouse.hpp"

namespace game {
namespace {

// A friends board this short is no competition: the screen invites friends instead.
constexpr size_t kFewestFriendRows = 4;

std::string identity(const PlayerLeaderboardEntry& e) { return e.DisplayName + std::to_string(e.Position); }

// The board's rows from `next` on; the player's own row is the one with its identity.
void fillFrom(std::vector<LeaderboardManager::Row>& rows, int32_t& next,
              const std::vector<PlayerLeaderboardEntry>& board, const std::string& me) {
    for (; next >= 0 && static_cast<size_t>(next) < board.size(); ++next) {
        const PlayerLeaderboardEntry& e = board[static_cast<size_t>(next)];
        rows.push_back(LeaderboardManager::ReadRow(e, identity(e) == me));
    }
}

}  // namespace

LeaderboardManager::Row LeaderboardManager::ReadRow(const PlayerLeaderboardEntry& e, bool isMe) {
    Row r;
    r.position = e.Position + 1;
    r.playerName = e.DisplayName;
    r.totalProfit = e.StatValue;
    r.avatarURL = e.Profile.AvatarUrl;
    for (const auto& s : e.Profile.Statistics)
        if (s.Name == "SoldHouses") r.soldHouses = static_cast<float>(s.Value);
    if (!e.Profile.Locations.empty()) r.countryCode = e.Profile.Locations.back().CountryCode;
    r.isMe = isMe;
    return r;
}

LeaderboardManager* LeaderboardManager::Of(eng::Object* screen) {
    if (!screen) return nullptr;
    if (auto* m = screen->GetComponent<LeaderboardManager>()) return m;
    const auto below = screen->GetComponentsInChildren<LeaderboardManager>(true);
    return below.empty() ? nullptr : below.front();
}

void LeaderboardManager::UnloadLeaderboard(bool isFresh) {
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    if (!wallet) return;
    if (isFresh) {
        globalRows.clear();
        friendsRows.clear();
        index = friendsIndex = 0;
    }
    if (!wallet->currentPlayerGlobalLeaderboard.empty())
        localPlayerName = identity(wallet->currentPlayerGlobalLeaderboard.front());
    if (!wallet->currentPlayerFriendLeaderboard.empty())
        localPlayerFriendsName = identity(wallet->currentPlayerFriendLeaderboard.front());

    if (wallet->friendLeaderboardData.size() < kFewestFriendRows) {
        eng::SetActiveSelf(friendsScrollView.get(), false);
        eng::SetActiveSelf(InviteFriends.get(), true);
    } else {
        fillFrom(friendsRows, friendsIndex, wallet->friendLeaderboardData, localPlayerFriendsName);
    }
    fillFrom(globalRows, index, wallet->globalLeaderboardData, localPlayerName);
    for (const Row& r : globalRows)
        if (r.isMe) localPlayerPosition = r.position;
    for (const Row& r : friendsRows)
        if (r.isMe) localPlayerPositionFriends = r.position;
}

void LeaderboardManager::Row::describe(eng::Describe<Row>& d) {
    d.field("position", &Row::position);
    d.field("playerName", &Row::playerName);
    d.field("totalProfit", &Row::totalProfit);
    d.field("soldHouses", &Row::soldHouses);
    d.field("avatarURL", &Row::avatarURL);
    d.field("countryCode", &Row::countryCode);
    d.field("isMe", &Row::isMe);
}

void LeaderboardManager::describe(eng::Describe<LeaderboardManager>& d) {
    d.field("globalRows", &LeaderboardManager::globalRows).notStored();
    d.field("friendsRows", &LeaderboardManager::friendsRows).notStored();
    d.field("InviteFriends", &LeaderboardManager::InviteFriends);
    d.field("friendsScrollView", &LeaderboardManager::friendsScrollView);
    d.field("index", &LeaderboardManager::index);
    d.field("friendsIndex", &LeaderboardManager::friendsIndex);
    d.field("localPlayerName", &LeaderboardManager::localPlayerName);
    d.field("localPlayerFriendsName", &LeaderboardManager::localPlayerFriendsName);
    d.field("localPlayerPosition", &LeaderboardManager::localPlayerPosition);
    d.field("localPlayerPositionFriends", &LeaderboardManager::localPlayerPositionFriends);
    d.method("UnloadLeaderboard", &LeaderboardManager::UnloadLeaderboard);
}

ENG_COMPONENT(LeaderboardManager);

}  // namespace game
