#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "backend/rank_board.hpp"
#include "backend/store.hpp"

namespace backend {

// The boards of the statistics in memory, kept in step with the store. A board is read in
// full the first time it is asked for; after that, every answer first reads the rows the
// store has had written since the last read, whoever wrote them (this process or another
// server on the same database). So an answer always includes every write acknowledged before
// it was asked for, and nothing depends on a notice that could be lost.
class RankCache {
public:
    explicit RankCache(Store& store) : store_(store) {}

    // f(const RankBoard&) on the board of the statistic, brought up to date, under its lock.
    template <class F>
    auto read(const std::string& statistic, F&& f) {
        const std::shared_ptr<Board> board = boardOf(statistic);
        std::unique_lock lock = catchUp(*board);
        if (board->ranks.size() == 0) forget(statistic, board);
        return f(static_cast<const RankBoard&>(board->ranks));
    }

private:
    struct Board {
        std::string statistic;
        std::mutex mutex;
        std::condition_variable caughtUp;
        RankBoard ranks;
        std::int64_t mark = 0;  // where the store's changes are read from next; 0 reads it all
        bool reading = false;         // a read of the store is under way
        std::uint64_t readsStarted = 0;
        std::uint64_t readsDone = 0;
    };

    std::shared_ptr<Board> boardOf(const std::string& statistic);
    // A board nobody has written is not kept: asking for made-up names must cost no memory.
    void forget(const std::string& statistic, const std::shared_ptr<Board>& board);
    // Returns once a read of the store begun after the call has been applied; callers that
    // arrive during a read share the next one, so a busy board reads the store once at a time.
    std::unique_lock<std::mutex> catchUp(Board& board);

    Store& store_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Board>> boards_;
};

}  // namespace backend
