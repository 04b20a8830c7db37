/*
 * Keeps one statistic's rows sorted in short blocks and answers rank and page queries from them.
 * Each player has a number that indexes names_ and values_, and the blocks hold pairs of value and
 * number, so a tie is settled by reaching the id through names_. A change of value takes the old
 * entry out and puts the new one in; both steps, and the rank query, find the block by the same
 * binary search. Nothing here locks, so callers must serialise access.
 */
#include "backend/rank_board.hpp"

#include <algorithm>

namespace backend {
namespace {

// Blocks are split above twice this; small enough that a shift is one short memmove, large
// enough that summing their sizes stays a short loop at a million rows.
constexpr std::size_t kBlockRows = 512;

}  // namespace

void RankBoard::assign(std::vector<StatRow> rows) {
    index_.clear();
    names_.clear();
    values_.clear();
    blocks_.clear();
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    index_.reserve(rows.size());
    for (auto& row : rows) {
        const auto [it, added] = index_.try_emplace(std::move(row.playerId), static_cast<std::uint32_t>(names_.size()));
        if (!added) {  // the later row of a player wins
            values_[it->second] = row.value;
            continue;
        }
        names_.push_back(&it->first);
        values_.push_back(row.value);
    }
    // Entries are built only now because a repeated player may have changed its value above: rows
    // A=5, B=7, A=9 leave A as number 0 with 9 and B as number 1 with 7.
    for (std::uint32_t i = 0; i < names_.size(); ++i) entries.push_back({values_[i], i});
    std::sort(entries.begin(), entries.end(), order());
    for (std::size_t i = 0; i < entries.size(); i += kBlockRows)
        blocks_.emplace_back(entries.begin() + static_cast<std::ptrdiff_t>(i),
                             entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), i + kBlockRows)));
}

void RankBoard::set(const std::string& playerId, std::int32_t value) {
    const auto found = index_.find(playerId);
    if (found == index_.end()) {
        const auto player = static_cast<std::uint32_t>(names_.size());
        names_.push_back(&index_.emplace(playerId, player).first->first);
        values_.push_back(value);
        insert({value, player});
        return;
    }
    const std::uint32_t player = found->second;
    if (values_[player] == value) return;
    // Runs before values_ changes, since the entry is found by the value it was filed under.
    erase({values_[player], player});
    values_[player] = value;
    insert({value, player});
}

std::size_t RankBoard::blockFor(const Entry& e) const {
    // The first block whose last row is not before e; past the end, the last block.
    const auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                         [&](const Block& b) { return before(b.back(), e); });
    // Needs at least one block, as size() - 1 would wrap round at zero; insert() handles the empty
    // board before coming here.
    return it == blocks_.end() ? blocks_.size() - 1 : static_cast<std::size_t>(it - blocks_.begin());
}

void RankBoard::insert(const Entry& e) {
    if (blocks_.empty()) {
        blocks_.push_back({e});
        return;
    }
    const std::size_t b = blockFor(e);
    Block& block = blocks_[b];
    block.insert(std::lower_bound(block.begin(), block.end(), e, order()),
                 e);
    if (block.size() > 2 * kBlockRows) {
        // The 1025th row splits a block into 512 and 513; the tail goes right behind, so the order
        // across blocks holds.
        Block tail(block.begin() + kBlockRows, block.end());
        block.resize(kBlockRows);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
    }
}

void RankBoard::erase(const Entry& e) {
    const std::size_t b = blockFor(e);
    Block& block = blocks_[b];
    // The entry must be present: ids are unique, so the order is total and the search lands on
    // exactly that row.
    const auto it =
        std::lower_bound(block.begin(), block.end(), e, order());
    block.erase(it);
    // An empty block must go, because blockFor() calls back() on the blocks it probes.
    if (block.empty()) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
}

std::optional<std::pair<std::int64_t, std::int32_t>> RankBoard::rankOf(const std::string& playerId) const {
    const auto found = index_.find(playerId);
    if (found == index_.end()) return std::nullopt;
    const Entry e{values_[found->second], found->second};
    const std::size_t b = blockFor(e);
    std::int64_t position = 0;
    for (std::size_t i = 0; i < b; ++i) position += static_cast<std::int64_t>(blocks_[i].size());
    const Block& block = blocks_[b];
    position += std::lower_bound(block.begin(), block.end(), e, order()) -
                block.begin();
    return std::make_pair(position, e.value);
}

std::vector<StatRow> RankBoard::page(std::int64_t start, std::int64_t count) const {
    std::vector<StatRow> out;
    if (start < 0 || count <= 0 || start >= size()) return out;
    out.reserve(static_cast<std::size_t>(std::min(count, size() - start)));
    std::size_t b = 0;
    // With blocks of 512, start 600 leaves skip at 88 in the second block; the loop ends inside
    // the list because start is below size().
    auto skip = static_cast<std::size_t>(start);
    while (skip >= blocks_[b].size()) skip -= blocks_[b++].size();
    for (; b < blocks_.size() && static_cast<std::int64_t>(out.size()) < count; ++b, skip = 0)
        for (std::size_t i = skip; i < blocks_[b].size() && static_cast<std::int64_t>(out.size()) < count; ++i)
            out.push_back({*names_[blocks_[b][i].player], blocks_[b][i].value});
    return out;
}

}  // namespace backend
