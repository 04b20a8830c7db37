/*
 * Shares one in-memory board per statistic and refreshes it from the store before it is read. The
 * map has its own mutex, held only while the map is touched, whereas each board's mutex guards its
 * counters and ranks and is released during the store read. catchUp() returns with the board
 * locked.
 */
#include "backend/rank_cache.hpp"

namespace backend {

std::shared_ptr<RankCache::Board> RankCache::boardOf(const std::string& statistic) {
    std::lock_guard lock(mutex_);
    auto& slot = boards_[statistic];
    if (!slot) {
        slot = std::make_shared<Board>();
        slot->statistic = statistic;
    }
    return slot;
}

void RankCache::forget(const std::string& statistic, const std::shared_ptr<Board>& board) {
    std::lock_guard lock(mutex_);
    if (const auto it = boards_.find(statistic); it != boards_.end() && it->second == board) boards_.erase(it);
}

std::unique_lock<std::mutex> RankCache::catchUp(Board& board) {
    std::unique_lock lock(board.mutex);
    // A read already under way may have begun before this call's writes were acknowledged.
    const std::uint64_t needed = board.readsStarted + 1;
    // If read 4 is under way, needed is 5: the caller waits, then one waiter starts read 5 for all
    // of them.
    while (board.readsDone < needed) {
        if (board.reading) {
            board.caughtUp.wait(lock);
            continue;
        }
        board.reading = true;
        const std::uint64_t mine = ++board.readsStarted;
        const std::int64_t mark = board.mark;
        lock.unlock();
        BoardChanges changes;
        try {
            changes = store_.leaderboardChanges(board.statistic, mark);
        } catch (...) {
            // readsDone stays as it was, so a woken waiter makes the read itself; this exception
            // reaches only the caller whose read failed.
            lock.lock();
            board.reading = false;
            board.caughtUp.notify_all();
            throw;
        }
        lock.lock();
        if (mark == 0) {
            board.ranks.assign(std::move(changes.rows));
        } else {
            for (const auto& row : changes.rows) board.ranks.set(row.playerId, row.value);
        }
        board.mark = changes.nextMark;
        board.reading = false;
        board.readsDone = mine;
        board.caughtUp.notify_all();
    }
    return lock;
}

}  // namespace backend
