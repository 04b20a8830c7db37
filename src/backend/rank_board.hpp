#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/store.hpp"

namespace backend {

// One statistic's players in board order (value highest first, ties by player id), with
// positions found in a few microseconds at a million players. The rows sit in short sorted
// blocks: a move shifts one block, a position sums block sizes.
class RankBoard {
public:
    // Replaces every row; much faster than setting them one by one.
    void assign(std::vector<StatRow> rows);
    // Adds the player or moves it to its new value.
    void set(const std::string& playerId, std::int32_t value);

    std::int64_t size() const { return static_cast<std::int64_t>(values_.size()); }
    // 0-based position and value; nullopt when the player has no value.
    std::optional<std::pair<std::int64_t, std::int32_t>> rankOf(const std::string& playerId) const;
    // Up to count rows from position start.
    std::vector<StatRow> page(std::int64_t start, std::int64_t count) const;

private:
    struct Entry {
        std::int32_t value;
        std::uint32_t player;  // index into names_
    };
    using Block = std::vector<Entry>;

    bool before(const Entry& a, const Entry& b) const {
        return a.value != b.value ? a.value > b.value : *names_[a.player] < *names_[b.player];
    }
    auto order() const {
        return [this](const Entry& a, const Entry& b) { return before(a, b); };
    }
    // The block that holds the entry, or would take it.
    std::size_t blockFor(const Entry& e) const;
    void insert(const Entry& e);
    void erase(const Entry& e);

    std::unordered_map<std::string, std::uint32_t> index_;
    std::vector<const std::string*> names_;  // keys of index_, whose nodes never move
    std::vector<std::int32_t> values_;
    std::vector<Block> blocks_;
};

}  // namespace backend
