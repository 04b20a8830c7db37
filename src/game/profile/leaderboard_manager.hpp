#pragma once
// The leaderboard screen: the global and friends boards of "Profit", filled from the four
// lists the wallet fetches. It only reads them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/profile/leaderboard_entry.hpp"

namespace game {

class LeaderboardManager : public eng::Component {
public:
    // The values one row of a board shows.
    struct Row {
        int32_t position = -1;  // 1-based
        std::string playerName;
        int32_t totalProfit = -1;
        float soldHouses = 0;
        std::string avatarURL;
        std::string countryCode;
        bool isMe = false;
        static void describe(eng::Describe<Row>& d);
    };
    // The backend row's values: its 1-based position, the last "SoldHouses" statistic of its
    // profile and the code of its last location.
    static Row ReadRow(const PlayerLeaderboardEntry& entry, bool isMe);

    std::vector<Row> globalRows, friendsRows;  // in display order
    eng::Ref<eng::Object> InviteFriends, friendsScrollView;
    int32_t index = 0, friendsIndex = 0;  // the next board row to show in each list
    std::string localPlayerName, localPlayerFriendsName;  // display name + 0-based position
    int32_t localPlayerPosition = 0, localPlayerPositionFriends = 0;

    // The manager of a leaderboard screen object (on it or below it), or null.
    static LeaderboardManager* Of(eng::Object* screen);

    // Fills both lists from the wallet. Fresh starts them over; otherwise filling goes on
    // from where it stopped, so a second call adds only rows that were not there yet.
    void UnloadLeaderboard(bool isFresh);

    static void describe(eng::Describe<LeaderboardManager>& d);
};

}  // namespace game
