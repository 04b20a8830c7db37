// Leaderboards on a statistic: global and among social-network friends, from a position or
// around the caller, each row with the profile parts asked for.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "backend/args.hpp"
#include "backend/service.hpp"
#include "backend/validation.hpp"

namespace backend {
namespace {

// Serves leaderboard requests in three steps: readRequest checks the arguments, a handler picks
// the rows with their positions, and rowsToJson adds the player details. Global boards are read
// through ranks_, and their rows are collected inside the read callback, so the profile lookups in
// store_ run after it has returned. Friend boards are fetched from store_ and sorted here on each
// call. The two around-a-player handlers share windowStart, and positions count from 0 throughout.
struct ProfileParts {
    // These defaults hold only when the request has no profileConstraints.
    bool displayName = true;
    bool avatarUrl = false;
    bool locations = false;
    bool statistics = false;
};

// After readRequest, count is 1 to maxLeaderboardRows and start is not negative. The paging code
// below relies on both.
struct BoardRequest {
    std::string statistic;
    std::int64_t start = 0;
    std::int64_t count = 0;
    ProfileParts parts;
};

// With withStart false, startPosition is not read at all, so a request around a player may carry
// one without effect or error.
BoardRequest readRequest(const Json& args, const ServiceSettings& settings, bool withStart) {
    const Args a(args);
    BoardRequest r;
    r.statistic = a.text("statisticName");
    checkName(r.statistic, "statisticName");
    if (withStart) {
        r.start = a.optInteger("startPosition").value_or(0);
        if (r.start < 0) invalid("startPosition must not be negative");
    }
    r.count = a.optInteger("maxResultsCount").value_or(static_cast<std::int64_t>(settings.maxLeaderboardRows));
    // A count outside the range is refused, not clamped. The lower bound also keeps r.count - 1
    // from going negative in getLeaderboardAroundPlayer.
    if (r.count < 1 || r.count > static_cast<std::int64_t>(settings.maxLeaderboardRows))
        invalid("maxResultsCount must be 1 to " + std::to_string(settings.maxLeaderboardRows));
    // Once constraints are given, a flag left out means false, even for the display name:
    // {"showAvatarUrl": true} yields a profile with the avatar but no DisplayName.
    if (const Json* c = a.optObject("profileConstraints")) {
        const Args pc(*c);
        r.parts.displayName = pc.flag("showDisplayName", false);
        r.parts.avatarUrl = pc.flag("showAvatarUrl", false);
        r.parts.locations = pc.flag("showLocations", false);
        r.parts.statistics = pc.flag("showStatistics", false);
    }
    return r;
}

struct RankedRow {
    std::int64_t position;
    StatRow row;
};

// Players and statistics are fetched once for the whole page and looked up per row, so the output
// keeps the order of rows whatever order the store answers in.
Json rowsToJson(Store& store, const std::vector<RankedRow>& rows, const ProfileParts& parts) {
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.row.playerId);
    std::unordered_map<std::string, PlayerRecord> players;
    for (auto& p : store.playersById(ids)) players.emplace(p.id, std::move(p));
    std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> statistics;
    if (parts.statistics) statistics = store.statisticsOfPlayers(ids);
    Json out = Json::array();
    for (const auto& r : rows) {
        const auto it = players.find(r.row.playerId);
        // A row whose player record is not found is still listed, with blank details. The empty
        // record must live as long as p, which may refer to it.
        const PlayerRecord empty;
        const PlayerRecord& p = it == players.end() ? empty : it->second;
        Json profile = Json::object();
        profile["PlayerId"] = r.row.playerId;
        if (parts.displayName) profile["DisplayName"] = p.displayName;
        if (parts.avatarUrl) profile["AvatarUrl"] = p.avatarUrl;
        if (parts.locations) {
            // Without a country code the array is present but empty.
            Json locations = Json::array();
            if (!p.countryCode.empty()) locations.push_back(Json{{"CountryCode", p.countryCode}});
            profile["Locations"] = locations;
        }
        if (parts.statistics) {
            Json stats = Json::array();
            if (const auto found = statistics.find(r.row.playerId); found != statistics.end())
                for (const auto& [name, value] : found->second) stats.push_back(Json{{"Name", name}, {"Value", value}});
            profile["Statistics"] = stats;
        }
        Json row = Json::object();
        row["Position"] = r.position;
        row["StatValue"] = r.row.value;
        // The row's own DisplayName is written whatever the constraints say; they govern only
        // Profile.
        row["DisplayName"] = p.displayName;
        row["PlayFabId"] = r.row.playerId;
        row["Profile"] = profile;
        out.push_back(std::move(row));
    }
    return out;
}

// The window of count rows that holds the row at rank, as centred as the board allows.
std::int64_t windowStart(std::int64_t rank, std::int64_t count, std::int64_t total) {
    // With rank 10, count 5 and total 100 the start is 8, giving rows 8 to 12. An even count puts
    // the extra row below: count 4 gives 9 to 12.
    std::int64_t start = rank - (count - 1) / 2;
    // Near the end the window slides up to stay full: rank 99 of 100 with count 5 moves from 97 to
    // 95.
    start = std::min(start, total - count);
    // A board shorter than count makes total - count negative, so it starts at 0.
    return std::max<std::int64_t>(start, 0);
}

// Numbers the rows upward from start, which is right only while board.page returns consecutive
// rows beginning there.
std::vector<RankedRow> page(const RankBoard& board, std::int64_t start, std::int64_t count) {
    std::vector<RankedRow> rows;
    std::int64_t position = start;
    for (auto& row : board.page(start, count)) rows.push_back({position++, std::move(row)});
    return rows;
}

// Ranks a small set of rows the way the store ranks a board.
void sortBoard(std::vector<StatRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const StatRow& x, const StatRow& y) {
        // Higher values come first, and equal values go by the smaller player id. Without the
        // tie-break, tied rows could change places between two requests.
        return x.value != y.value ? x.value > y.value : x.playerId < y.playerId;
    });
}

}  // namespace

// Reads the board of each stored statistic with a callback that does nothing, so only the work of
// ranks_.read itself takes place.
void Service::loadLeaderboards() {
    for (const auto& name : store_.statisticNames()) ranks_.read(name, [](const RankBoard&) {});
}

Json Service::getLeaderboard(const Json& args, const Caller&) {
    const BoardRequest r = readRequest(args, settings_, true);
    const auto rows = ranks_.read(r.statistic, [&](const RankBoard& board) { return page(board, r.start, r.count); });
    return Json{{"Leaderboard", rowsToJson(store_, rows, r.parts)}, {"Version", 0}};
}

Json Service::getLeaderboardAroundPlayer(const Json& args, const Caller& caller) {
    const BoardRequest r = readRequest(args, settings_, false);
    std::string player = caller.playerId;
    // The board can be centred on another player, who must exist; otherwise it is centred on the
    // caller.
    if (auto other = Args(args).optText("playFabId")) {
        if (!store_.playerById(*other)) throw ServiceError(ErrorCode::AccountNotFound, "no such player");
        player = *other;
    }
    const auto rows = ranks_.read(r.statistic, [&](const RankBoard& board) {
        const std::int64_t total = board.size();
        if (const auto rank = board.rankOf(player)) return page(board, windowStart(rank->first, r.count, total), r.count);
        // A player without a value stands after everyone who has one, with 0.
        auto out = page(board, windowStart(total, r.count, total + 1), r.count - 1);
        // The window is computed as if the board had one more row. With 10 ranked players and
        // count 5, it starts at 6, page gives 6 to 9, and the player is added at 10.
        out.push_back({total, StatRow{player, 0}});
        return out;
    });
    return Json{{"Leaderboard", rowsToJson(store_, rows, r.parts)}, {"Version", 0}};
}

namespace {

// The caller and the players linked to the caller's social-network friends.
std::vector<std::string> friendCircle(Store& store, const std::string& playerId, bool socialFriends) {
    // The caller is in the circle even with no linked social identity or with friends switched
    // off.
    std::vector<std::string> ids{playerId};
    const auto me = store.playerById(playerId);
    if (socialFriends && me && !me->socialId.empty())
        for (const auto& p : store.playersBySocial(store.friendsOf(me->socialId))) ids.push_back(p.id);
    return ids;
}

}  // namespace

Json Service::getFriendsLeaderboard(const Json& args, const Caller& caller) {
    const BoardRequest r = readRequest(args, settings_, true);
    auto board = store_.statisticAmong(r.statistic,
                                       friendCircle(store_, caller.playerId, Args(args).flag("includeFacebookFriends", true)));
    sortBoard(board);
    std::vector<RankedRow> rows;
    // A start at or past the end gives an empty list. A caller with no row in board is not added
    // here, unlike in getFriendLeaderboardAroundPlayer.
    for (std::int64_t i = r.start; i < static_cast<std::int64_t>(board.size()) && i < r.start + r.count; ++i)
        rows.push_back({i, board[static_cast<std::size_t>(i)]});
    return Json{{"Leaderboard", rowsToJson(store_, rows, r.parts)}, {"Version", 0}};
}

Json Service::getFriendLeaderboardAroundPlayer(const Json& args, const Caller& caller) {
    const BoardRequest r = readRequest(args, settings_, false);
    auto board = store_.statisticAmong(r.statistic,
                                       friendCircle(store_, caller.playerId, Args(args).flag("includeFacebookFriends", true)));
    sortBoard(board);
    const auto mine =
        std::find_if(board.begin(), board.end(), [&](const StatRow& s) { return s.playerId == caller.playerId; });
    // Taken before push_back, which may invalidate mine. If the caller was not found, rank equals
    // the old size, exactly the index the added row gets.
    const std::int64_t rank = mine - board.begin();
    if (mine == board.end()) board.push_back(StatRow{caller.playerId, 0});  // no value yet: last, with 0
    const auto total = static_cast<std::int64_t>(board.size());
    const std::int64_t start = windowStart(rank, r.count, total);
    std::vector<RankedRow> rows;
    for (std::int64_t i = start; i < total && i < start + r.count; ++i) rows.push_back({i, board[static_cast<std::size_t>(i)]});
    return Json{{"Leaderboard", rowsToJson(store_, rows, r.parts)}, {"Version", 0}};
}

}  // namespace backend
