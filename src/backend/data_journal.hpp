#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/store.hpp"

namespace backend {

// A reply kept under its request key together with the change it answers.
struct KeptReplyRecord {
    std::string requestKey;
    std::string reply;
    std::int64_t expiresMs = 0;
};

// One accepted change of a player's data, as the journal holds it until the database does.
struct DataChange {
    std::string playerId;
    DataUpdate update;  // its size bound was checked when it was accepted
    std::optional<KeptReplyRecord> kept;
};

// Player data changes appended to a file of their own and synced once per batch, so that a
// change is on disk in a few hundred bytes instead of the database pages it touches. The file
// is written in rounds: once the database holds every change of a round, the next starts again
// at the front under a new salt, and whatever of the old round is left behind is no longer read.
// Each record carries its round's salt and a checksum, so a record cut short by a crash ends
// the round: it was never acknowledged.
class DataJournal {
public:
    // Opens or creates the file (owner-only); throws StorageFailure when it cannot.
    explicit DataJournal(std::string path);
    ~DataJournal();
    DataJournal(const DataJournal&) = delete;
    DataJournal& operator=(const DataJournal&) = delete;

    // The changes of the round the file holds, in the order they were appended. The next
    // append goes after them, in the same round.
    std::vector<DataChange> recover();
    // Writes the changes after the others and syncs the file: on disk when it returns.
    // Throws StorageFailure when the disk refuses; then none of them counts as written.
    void append(const std::vector<const DataChange*>& changes);
    // The database holds every change appended so far: the next append begins a new round.
    void startRound();
    // Bytes appended in this round.
    std::uint64_t roundBytes() const { return end_; }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const std::string& what, int error) const;

    std::string path_;
    int fd_ = -1;
    std::uint64_t salt_ = 0;
    std::uint64_t end_ = 0;  // where the next record goes
    std::string buffer_;
};

}  // namespace backend
