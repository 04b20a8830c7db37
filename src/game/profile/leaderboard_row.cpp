/*
 * Turns one player's data into the look of a leaderboard row: labels, colours, background, flag
 * and avatar. FillValues keeps the data in the fields first and then writes the widgets from them,
 * while FlushEntryValues puts the row back to its plain look for reuse. The avatar comes last and
 * may arrive later: a row filled while inactive waits for OnEnable to ask for it, and the answer
 * to a fetch is used only if the row still wants the same URL.
 */
#include "game/profile/leaderboard_row.hpp"

#include <cctype>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/picture_file.hpp"
#include "game/profile/playfab_manager.hpp"
#include "platform/web/picture_store.hpp"

namespace game {
namespace {

void setText(const eng::Ref<eng::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isCountryCode(const std::string& c) {
    return c.size() == 2 && std::isupper(static_cast<unsigned char>(c[0])) &&
           std::isupper(static_cast<unsigned char>(c[1]));
}

}  // namespace

std::string LeaderboardEntry::FlagPath(const std::string& countryCode) {
    // Players with no known country get the neutral globe rather than a blank.
    return "Flags/" + (isCountryCode(countryCode) ? countryCode : std::string("unknown"));
}

// The first length test looks at the untrimmed name, in bytes. On the global board "Christopher
// Lane" becomes "Christopher L.", which is 14 long and stays whole; on the friends board its 16
// characters are cut to the 13 of "Christopher L".
std::string LeaderboardEntry::ShownName(const std::string& name, bool friendsBoard) {
    if (name.size() <= 5) return "Unknown";
    std::string shown = trimmed(name);
    if (!friendsBoard) {
        const auto blank = shown.find(' ', 1);
        if (blank != std::string::npos && blank + 1 < shown.size()) shown = shown.substr(0, blank + 2) + ".";
    }
    if (shown.size() > 14) shown = shown.substr(0, 13);
    return shown;
}

// The position comes in counted from 0 and is kept and shown counted from 1, so the leader's 0
// becomes 1.
void LeaderboardEntry::FillValues(std::string _name, int32_t _position, float _soldHouses, std::string _avatarURL,
                                  int32_t _totalProfit, bool _isMe, std::string _countryCode) {
    playerName = std::move(_name);
    position = _position + 1;
    soldHouses = _soldHouses;
    avatarURL = std::move(_avatarURL);
    totalProfit = _totalProfit;
    isMe = _isMe;
    countryCode = std::move(_countryCode);

    setText(nameText, ShownName(playerName, isFriendsLeaderboard));
    setText(totalProfitText, eng::formatN0(totalProfit));
    // Zero profit counts as a gain and gets the green; only a loss turns red.
    if (totalProfitText)
        totalProfitText->color = totalProfit >= 0 ? eng::Color::rgb255(55, 149, 55) : eng::Color::rgb255(251, 13, 27);
    setText(positionText, std::to_string(position));
    setText(yellowPositionText, std::to_string(position));
    // The cast drops the fraction before formatting, so 12.9 sold houses count as 12.
    const std::string sold = eng::formatCountMK(static_cast<int64_t>(soldHouses));
    setText(soldHousesText, sold);
    // A row without this label has no highlighted look, so it keeps its background and reports no
    // position to the board.
    if (yellowSoldHousesText) {
        yellowSoldHousesText->text = sold;
        // The wide personal row is left out, so only the player's row within a list turns yellow
        // and records its 1-based position on the manager above it; isFriendsLeaderboard picks
        // which of the two positions is set.
        if (isMe && !isWidePersonalRank) {
            if (auto* board = object().GetComponentInParent<LeaderboardManager>())
                (isFriendsLeaderboard ? board->localPlayerPositionFriends : board->localPlayerPosition) = position;
            eng::SetActiveSelf(yellowBG.get(), true);
            eng::SetActiveSelf(greyBG.get(), false);
            eng::SetActiveSelf(whiteBG.get(), false);
        }
    }
    if (flag) flag->sprite = eng::Picture(FlagPath(countryCode));
    if (object().activeInHierarchy()) showAvatar();
}

// Clearing the URL also makes a fetch still under way drop its picture, since its URL no longer
// matches. The labels keep their old text until the next FillValues.
void LeaderboardEntry::FlushEntryValues() {
    position = -1;
    totalProfit = 0;
    soldHouses = 0;
    playerName.clear();
    avatarURL.clear();
    countryCode.clear();
    isMe = false;
    if (avatar) avatar->sprite = defaultAvatar;
    eng::SetActiveSelf(yellowBG.get(), false);
    eng::SetActiveSelf((isGrey ? greyBG : whiteBG).get(), true);
}

void LeaderboardEntry::OnEnable() { showAvatar(); }

// A URL of five characters or fewer counts as none and gives the player's own or the default
// picture.
void LeaderboardEntry::showAvatar() {
    if (!avatar) return;
    if (avatarURL.size() > 5) {
        eng::Log::debug("Avatar URL:" + avatarURL);
        eng::Ref<LeaderboardEntry> self(this);
        const std::string url = avatarURL;
        FetchPicture(world(), url, [self, url](bool ok, PngPicture picture) {
            // A row refilled before its picture arrived belongs to someone else by now.
            if (!self || !self->avatar || self->avatarURL != url) return;
            eng::Image& shown = *self->avatar;
            // A failed fetch or a picture 40 wide hides the avatar, while one 41 wide is shown.
            if (!ok || picture.width <= kSmallestAvatarWidth) {
                eng::SetActiveSelf(&shown.object(), false);
                return;
            }
            shown.sprite = plat::PictureStore::of(self->world())
                               .add("avatar:" + url, plat::StoredPicture{std::move(picture.bytes), picture.width,
                                                                          picture.height});
            shown.preserveAspect = true;
            eng::SetActiveSelf(&shown.object(), true);
        });
        return;
    }
    // An earlier failed fetch may have hidden the avatar, so it is turned on again before a local
    // picture goes in.
    eng::SetActiveSelf(&avatar->object(), true);
    const PlayfabManager* gateway = PlayfabManager::Instance();
    if (isMe && gateway && gateway->_profilePic) avatar->sprite = gateway->_profilePic;
    else avatar->sprite = defaultAvatar;
}

void LeaderboardEntry::describe(eng::Describe<LeaderboardEntry>& d) {
    d.field("position", &LeaderboardEntry::position);
    d.field("totalProfit", &LeaderboardEntry::totalProfit);
    d.field("soldHouses", &LeaderboardEntry::soldHouses);
    d.field("playerName", &LeaderboardEntry::playerName);
    d.field("avatarURL", &LeaderboardEntry::avatarURL);
    d.field("countryCode", &LeaderboardEntry::countryCode);
    d.field("isMe", &LeaderboardEntry::isMe);
    d.field("avatar", &LeaderboardEntry::avatar);
    d.field("flag", &LeaderboardEntry::flag);
    d.field("nameText", &LeaderboardEntry::nameText);
    d.field("positionText", &LeaderboardEntry::positionText);
    d.field("soldHousesText", &LeaderboardEntry::soldHousesText);
    d.field("totalProfitText", &LeaderboardEntry::totalProfitText);
    d.field("yellowPositionText", &LeaderboardEntry::yellowPositionText);
    d.field("yellowSoldHousesText", &LeaderboardEntry::yellowSoldHousesText);
    d.field("greyBG", &LeaderboardEntry::greyBG);
    d.field("whiteBG", &LeaderboardEntry::whiteBG);
    d.field("yellowBG", &LeaderboardEntry::yellowBG);
    d.field("isGrey", &LeaderboardEntry::isGrey);
    d.field("isWidePersonalRank", &LeaderboardEntry::isWidePersonalRank);
    d.field("isFriendsLeaderboard", &LeaderboardEntry::isFriendsLeaderboard);
    d.field("defaultAvatar", &LeaderboardEntry::defaultAvatar);
    d.method("FillValues", &LeaderboardEntry::FillValues);
    d.method("FlushEntryValues", &LeaderboardEntry::FlushEntryValues);
}

ENG_COMPONENT(LeaderboardEntry);

}  // namespace game
