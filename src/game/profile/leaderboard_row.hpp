#pragma once
// One row object of the leaderboard screen (`LeaderboardEntry`): a player's position, name,
// flag, avatar, total profit and sold houses, in the normal or the highlighted look.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace game {

class LeaderboardEntry : public eng::Component {
public:
    int32_t position = -1;  // 1-based
    int32_t totalProfit = 0;
    float soldHouses = 0;
    std::string playerName, avatarURL, countryCode;
    bool isMe = false;

    eng::Ref<eng::Image> avatar, flag;
    eng::Ref<eng::Text> nameText, positionText, soldHousesText, totalProfitText;
    eng::Ref<eng::Text> yellowPositionText, yellowSoldHousesText;  // the highlighted look, where it has them
    eng::Ref<eng::Object> greyBG, whiteBG, yellowBG;
    bool isGrey = false;
    bool isWidePersonalRank = false, isFriendsLeaderboard = false;
    eng::Picture defaultAvatar;

    // The name as a row shows it: "Unknown" for five characters or fewer; on the global board
    // a first name and an initial; never more than 13 characters once past 14.
    static std::string ShownName(const std::string& name, bool friendsBoard);
    // The flag picture of a two-letter country code, the neutral one for anything else.
    static std::string FlagPath(const std::string& countryCode);
    // Downloaded avatars this narrow or narrower are placeholders, not photos.
    static constexpr int kSmallestAvatarWidth = 40;

    void OnEnable() override;
    void FillValues(std::string _name, int32_t _position, float _soldHouses, std::string _avatarURL,
                    int32_t _totalProfit, bool _isMe, std::string _countryCode);
    void FlushEntryValues();

    static void describe(eng::Describe<LeaderboardEntry>& d);

private:
    void showAvatar();
};

}  // namespace game
