#pragma once
// The leaderboard screen: the global and friends boards of "Profit", filled from the four
// lists the wallet fetches. It only reads them; a refresh that finds the player moved up
// shows a badge and tells the friend overtaken.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/profile/leaderboard_entry.hpp"

namespace eng {
struct Text;
}

namespace game {

class LeaderboardEntry;

class LeaderboardManager : public eng::Component {
public:
    std::vector<eng::Ref<LeaderboardEntry>> entries, friendsEntries;  // in display order
    eng::Ref<LeaderboardEntry> widePersonalRank, widePersonalRankFriends;
    eng::Ref<eng::Object> scrollViewPort, scrollViewPortFriends;
    eng::Ref<eng::Object> InviteFriends, friendsScrollView;
    eng::Ref<eng::Object> redBadge;
    eng::Ref<eng::Text> redBadgeText;
    int32_t index = 0, friendsIndex = 0;  // the next board row to show in each list
    std::string localPlayerName, localPlayerFriendsName;  // display name + 0-based position
    int32_t localPlayerPosition = 0, localPlayerPositionFriends = 0;  // 1-based, as last shown

    // The row being filled.
    std::string playerName, avatarURL, countryCode;
    int32_t position = -1, totalProfit = -1;
    float soldHouses = 0;
    bool isMe = false;

    static constexpr float kPinnedRowHeight = 103;
    static constexpr size_t kFewestFriendRows = 4;

    // The manager of a leaderboard screen object (on it or below it), or null.
    static LeaderboardManager* Of(eng::Object* screen);

    void OnEnable() override;
    // Fills both lists from the wallet. Fresh starts them over; otherwise filling goes on
    // from where it stopped, so a second call adds only rows that were not there yet.
    void UnloadLeaderboard(bool isFresh);
    void RefreshLeaderboard();
    // The leaderboard button: players signed in by device only are asked to keep their
    // account first, and the screen opens once they have answered.
    void ShowLeaderboard();
    void ResetEntryValues();
    void CloudExecuteSuccess(const eng::Json& result);
    void CloudExecuteFailed(const std::string& errorText);

    static void describe(eng::Describe<LeaderboardManager>& d);

private:
    struct Board;
    void personalRow(const Board& b, bool isFresh);
    void fillList(const Board& b);
    void readRow(const PlayerLeaderboardEntry& e);
    void sendPush(const PlayerLeaderboardEntry& overtaken, const std::string& myName);
    // Raises the bottom edge of a list's visible area by `inset` (0 puts it back).
    void setBottomInset(const eng::Ref<eng::Object>& viewport, float& current, float inset);

    float viewPortInset_ = 0, viewPortInsetFriends_ = 0;
};

}  // namespace game
