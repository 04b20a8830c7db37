/*
 * Fills the global and the friends board from the rows held by PlayerDataWarehouse and decides how
 * the player's own rank is shown. UnloadLeaderboard bundles each board's data and screen parts
 * into a Board, then runs personalRow before fillList. That order matters: personalRow sets the
 * name fillList looks for and may show the pinned row, which fillList hides again when the
 * player's own row is in the list. Both pass values through the same member fields, so these hold
 * one row at a time.
 */
#include "game/profile/leaderboard_manager.hpp"

#include "engine/log.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/leaderboard_row.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"

namespace game {

// One board as the rebuild walks it: its rows, the player's own row, and the screen parts.
struct LeaderboardManager::Board {
    // Everything but `friends` is a reference, so even a const Board changes the manager's own
    // counters, names and insets. It must not outlive the manager or the warehouse lists it points
    // into.
    const std::vector<PlayerLeaderboardEntry>& rows;
    const std::vector<PlayerLeaderboardEntry>& mine;
    std::vector<eng::Ref<LeaderboardEntry>>& objects;
    eng::Ref<LeaderboardEntry>& pinned;
    eng::Ref<eng::Object>& viewport;
    float& inset;
    int32_t& next;
    std::string& localName;
    int32_t& localPosition;
    bool friends;
};

namespace {

// Name and position together tell apart players who share a display name: "Ann" at position 4
// gives "Ann4". The player's own entry and the list must therefore agree on the position for a
// match.
std::string identity(const PlayerLeaderboardEntry& e) { return e.DisplayName + std::to_string(e.Position); }

}  // namespace

// A manager on the screen object itself wins over one further down; null when there is neither.
LeaderboardManager* LeaderboardManager::Of(eng::Object* screen) {
    if (!screen) return nullptr;
    if (auto* m = screen->GetComponent<LeaderboardManager>()) return m;
    const auto below = screen->GetComponentsInChildren<LeaderboardManager>(true);
    return below.empty() ? nullptr : below.front();
}

void LeaderboardManager::OnEnable() { eng::SetActiveSelf(redBadge.get(), false); }

// Must run before each readRow, which leaves `soldHouses` and `countryCode` alone when the entry
// lacks them; the previous player's values would show instead.
void LeaderboardManager::ResetEntryValues() {
    playerName.clear();
    position = -1;
    soldHouses = 0;
    avatarURL.clear();
    totalProfit = -1;
    isMe = false;
    countryCode.clear();
}

// The position stays 0-based here. With several locations, the last one gives the country.
void LeaderboardManager::readRow(const PlayerLeaderboardEntry& e) {
    playerName = e.DisplayName;
    position = e.Position;
    totalProfit = e.StatValue;
    avatarURL = e.Profile.AvatarUrl;
    for (const auto& s : e.Profile.Statistics)
        if (s.Name == "SoldHouses") soldHouses = static_cast<float>(s.Value);
    if (!e.Profile.Locations.empty()) countryCode = e.Profile.Locations.back().CountryCode;
}

// Applies just the difference from the inset already in force, so repeating a call changes
// nothing. With a pivot of 0.5, going from 0 to 80 takes 80 off the height and 40 off y, which
// leaves the top edge in place.
void LeaderboardManager::setBottomInset(const eng::Ref<eng::Object>& viewport, float& current, float inset) {
    if (eng::Object* v = viewport.get()) {
        // y runs down: a shorter area keeps its top where it was.
        const float change = inset - current;
        v->rect.size.y -= change;
        v->localPosition.y -= change * v->rect.pivot.y;
    }
    current = inset;
}

// A fresh call hides the list rows and starts again at the first entry. Otherwise the counters
// carry on, and the row objects take the entries that follow those already shown.
void LeaderboardManager::UnloadLeaderboard(bool isFresh) {
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    if (!wallet) return;
    if (isFresh) {
        for (auto* list : {&entries, &friendsEntries})
            for (auto& row : *list)
                if (row) eng::SetActiveSelf(&row->object(), false);
        index = friendsIndex = 0;
    }
    // The values are matched to the Board's members by order alone, so a change to one list needs
    // the same change in the other.
    const Board global{wallet->globalLeaderboardData, wallet->currentPlayerGlobalLeaderboard, entries, widePersonalRank,
                       scrollViewPort, viewPortInset_, index, localPlayerName, localPlayerPosition, false};
    const Board friends{wallet->friendLeaderboardData, wallet->currentPlayerFriendLeaderboard, friendsEntries,
                        widePersonalRankFriends, scrollViewPortFriends, viewPortInsetFriends_, friendsIndex,
                        localPlayerFriendsName, localPlayerPositionFriends, true};
    personalRow(global, isFresh);
    personalRow(friends, isFresh);
    // With too few friends the invitation replaces the list. The pinned row is hidden here because
    // personalRow may just have shown it.
    if (friends.rows.size() < kFewestFriendRows) {
        eng::SetActiveSelf(friendsScrollView.get(), false);
        if (widePersonalRankFriends) eng::SetActiveSelf(&widePersonalRankFriends->object(), false);
        eng::SetActiveSelf(InviteFriends.get(), true);
    } else {
        fillList(friends);
    }
    fillList(global);
}

// Without an entry for the player, the board's stored name and pinned row stay as they are.
void LeaderboardManager::personalRow(const Board& b, bool isFresh) {
    if (b.mine.empty()) return;
    const PlayerLeaderboardEntry& me = b.mine.front();
    b.localName = identity(me);
    const int32_t shown = me.Position + 1;
    // The first refresh of a run has nothing to compare with: the last position starts at 0.
    if (isFresh && shown < b.localPosition && shown <= 99) {
        eng::SetActiveSelf(redBadge.get(), true);
        if (redBadgeText) redBadgeText->text = "1";
        if (b.friends) {
            // The entry right after the player's own is taken as the friend overtaken: at position
            // 4 that is index 5, so the list needs at least six rows. The last in the list has
            // nobody to notify.
            const size_t below = static_cast<size_t>(me.Position) + 1;
            if (me.Position >= 0 && below < b.rows.size()) sendPush(b.rows[below], me.DisplayName);
        }
    }
    // Position 100 is rank 101. From there on the player's row is pinned, and the list area is
    // shortened to make room for it.
    if (me.Position >= 100 && b.pinned) {
        eng::SetActiveSelf(&b.pinned->object(), true);
        setBottomInset(b.viewport, b.inset, kPinnedRowHeight);
        ResetEntryValues();
        readRow(me);
        b.pinned->FillValues(playerName, position, soldHouses, avatarURL, totalProfit, true, countryCode);
    }
}

// Walks the row objects and gives each live one the next entry. `next` moves only when a row is
// filled, so a missing object does not swallow an entry, and objects left over once the entries
// run out are not touched.
void LeaderboardManager::fillList(const Board& b) {
    for (auto& ref : b.objects) {
        ResetEntryValues();
        LeaderboardEntry* row = ref.get();
        if (!row || b.next < 0 || static_cast<size_t>(b.next) >= b.rows.size()) continue;
        const PlayerLeaderboardEntry& e = b.rows[static_cast<size_t>(b.next)];
        readRow(e);
        isMe = identity(e) == b.localName;
        // The player's own row is in the list, so the pinned copy goes and the list area gets its
        // full height back.
        if (isMe) {
            if (b.pinned) eng::SetActiveSelf(&b.pinned->object(), false);
            setBottomInset(b.viewport, b.inset, 0);
        }
        eng::SetActiveSelf(&row->object(), true);
        row->FlushEntryValues();
        row->FillValues(playerName, position, soldHouses, avatarURL, totalProfit, isMe, countryCode);
        ++b.next;
    }
}

// Asks the backend script to notify the overtaken friend. The outcome is only logged, and without
// a manager nothing is sent.
void LeaderboardManager::sendPush(const PlayerLeaderboardEntry& overtaken, const std::string& myName) {
    const std::string message = "Your Friend " + myName + " has claim your spot!";
    eng::Log::debug("Push PlayfabID: " + overtaken.PlayFabId);
    eng::Log::debug("Push subject: Leaderboard");
    eng::Log::debug("Push message: " + message);
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) return;
    eng::Ref<LeaderboardManager> self(this);
    gateway->ExecuteCloudScript(
        "SendPushToPlayerId", eng::Json{{"Id", overtaken.PlayFabId}, {"subject", "Leaderboard"}, {"message", message}},
        [self](const eng::Json& r) {
            if (self) self->CloudExecuteSuccess(r);
        },
        [self](const plat::BackendError& e) {
            if (self) self->CloudExecuteFailed(PlayfabManager::ErrorText(e));
        });
}

void LeaderboardManager::CloudExecuteSuccess(const eng::Json&) { eng::Log::debug("CloudExecuteSuccess "); }

void LeaderboardManager::CloudExecuteFailed(const std::string& errorText) {
    eng::Log::error("CloudExecuteFailed error: " + errorText);
}

// Only requests new data; the rows on screen change when UnloadLeaderboard runs.
void LeaderboardManager::RefreshLeaderboard() {
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(true);
}

// For a player signed in by device alone, this board's object is handed over as the waiting screen
// and the prompt shows first. In other cases, also without an upgrade screen, the board opens
// directly.
void LeaderboardManager::ShowLeaderboard() {
    AccountUpgradeScreen* upgrade = AccountUpgradeScreen::Instance();
    if (upgrade && upgrade->ShouldUpgradeAccount()) upgrade->CheckAccountStateFromLeaderboard(eng::Ref<eng::Object>(&object()));
    else object().SetActive(true);
}

void LeaderboardManager::describe(eng::Describe<LeaderboardManager>& d) {
    d.field("entries", &LeaderboardManager::entries);
    d.field("friendsEntries", &LeaderboardManager::friendsEntries);
    d.field("widePersonalRank", &LeaderboardManager::widePersonalRank);
    d.field("widePersonalRankFriends", &LeaderboardManager::widePersonalRankFriends);
    d.field("scrollViewPort", &LeaderboardManager::scrollViewPort);
    d.field("scrollViewPortFriends", &LeaderboardManager::scrollViewPortFriends);
    d.field("InviteFriends", &LeaderboardManager::InviteFriends);
    d.field("friendsScrollView", &LeaderboardManager::friendsScrollView);
    d.field("redBadge", &LeaderboardManager::redBadge);
    d.field("redBadgeText", &LeaderboardManager::redBadgeText);
    d.field("index", &LeaderboardManager::index);
    d.field("friendsIndex", &LeaderboardManager::friendsIndex);
    d.field("localPlayerName", &LeaderboardManager::localPlayerName);
    d.field("localPlayerFriendsName", &LeaderboardManager::localPlayerFriendsName);
    d.field("localPlayerPosition", &LeaderboardManager::localPlayerPosition);
    d.field("localPlayerPositionFriends", &LeaderboardManager::localPlayerPositionFriends);
    d.field("playerName", &LeaderboardManager::playerName);
    d.field("position", &LeaderboardManager::position);
    d.field("soldHouses", &LeaderboardManager::soldHouses);
    d.field("avatarURL", &LeaderboardManager::avatarURL);
    d.field("totalProfit", &LeaderboardManager::totalProfit);
    d.field("isMe", &LeaderboardManager::isMe);
    d.field("countryCode", &LeaderboardManager::countryCode);
    d.method("UnloadLeaderboard", &LeaderboardManager::UnloadLeaderboard);
    d.method("RefreshLeaderboard", &LeaderboardManager::RefreshLeaderboard);
    d.method("ShowLeaderboard", &LeaderboardManager::ShowLeaderboard);
    d.method("ResetEntryValues", &LeaderboardManager::ResetEntryValues);
}

ENG_COMPONENT(LeaderboardManager);

}  // namespace game
