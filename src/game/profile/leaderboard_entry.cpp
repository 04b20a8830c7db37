/*
 * Reads leaderboard rows out of a backend reply; a reply that is no object or has no "Leaderboard"
 * array gives an empty list.
 */
#include "game/profile/leaderboard_entry.hpp"

#include "engine/log.hpp"

namespace game {

std::vector<PlayerLeaderboardEntry> ReadLeaderboardRows(const eng::Json& reply) {
    std::vector<PlayerLeaderboardEntry> rows;
    if (!reply.is_object()) return rows;
    const auto it = reply.find("Leaderboard");
    if (it == reply.end() || !it->is_array()) return rows;
    for (const auto& j : *it) {
        PlayerLeaderboardEntry row;
        // The catch sits inside the loop so that one unreadable row out of ten still leaves nine.
        try {
            eng::fromRecordJson(j, row);
        } catch (const std::exception& e) {
            eng::Log::error(std::string("Leaderboard row skipped: ") + e.what());
            continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace game
