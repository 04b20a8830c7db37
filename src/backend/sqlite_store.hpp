#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/data_journal.hpp"
#include "backend/errors.hpp"
#include "backend/store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

// The database file could not be opened for use. Nothing was written to it.
class StorageOpenError : public StorageFailure {
public:
    StorageOpenError(std::string file, std::string problem) : StorageFailure({std::move(file), std::move(problem)}) {}
};

struct SqliteStoreOptions {
    // Reads the whole file once, so a damaged one is refused at the start rather than failing
    // some later call; worth it for a device's small database.
    bool checkIntegrity = false;
    // Player data changes go to a journal file beside the database (DataJournal), synced once
    // per batch, and reach the database in bulk a moment later; a server's commonest write then
    // costs the writer a few hundred bytes instead of the pages it touches. Files only.
    bool journalData = false;
    // Journaled changes reach the database once the journal holds this many bytes, or once
    // the oldest is a second old.
    std::uint64_t journalApplyBytes = 4 << 20;
};

// The store on one SQLite database: a file (WAL, every commit synced before it returns) or
// ":memory:" for tests. One connection, used under a mutex. The file and its journals are
// owner-only: they hold e-mail addresses and password hashes. The process holds the file:
// stores of one process share it, another process cannot open it meanwhile.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path, bool checkIntegrity = false)
        : SqliteStore(path, SqliteStoreOptions{checkIntegrity, false}) {}
    SqliteStore(const std::string& path, SqliteStoreOptions options);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Conflict createPlayer(const NewPlayer& player) override;
    std::optional<PlayerRecord> playerById(const std::string& id) override;
    std::optional<PlayerRecord> playerByDevice(const std::string& deviceId) override;
    std::optional<PlayerRecord> playerByEmail(const std::string& email) override;
    std::optional<PlayerRecord> playerBySocial(const std::string& socialId) override;
    std::vector<PlayerRecord> playersById(const std::vector<std::string>& ids) override;
    std::vector<PlayerRecord> playersBySocial(const std::vector<std::string>& socialIds) override;
    Conflict setDisplayName(const std::string& playerId, const std::string& name) override;
    void setAvatarUrl(const std::string& playerId, const std::string& url) override;
    void setPasswordHash(const std::string& playerId, const std::string& hash) override;
    Conflict addEmailSignIn(const std::string& playerId, const std::string& email, const std::string& passwordHash,
                            const std::string& displayName) override;
    void setCountryCode(const std::string& playerId, const std::string& code) override;
    Conflict linkSocial(const std::string& playerId, const std::string& socialId, bool force) override;

    void putSession(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) override;
    std::optional<std::string> sessionPlayer(const std::string& digest, std::int64_t nowMs) override;
    void dropExpiredSessions(std::int64_t nowMs) override;

    void addSignInFailure(const std::string& scope, std::int64_t nowMs, std::int64_t forgetUntilMs) override;
    std::vector<std::int64_t> signInFailuresAfter(const std::string& scope, std::int64_t afterMs) override;
    void clearSignInFailures(const std::string& scope) override;

    std::vector<DataEntry> readData(const std::string& playerId,
                                    const std::optional<std::vector<std::string>>& keys) override;
    DataUpdateResult updateData(const std::string& playerId, const DataUpdate& update) override;
    std::optional<std::string> sessionData(const std::string& digest, std::int64_t nowMs,
                                           const std::optional<std::vector<std::string>>& keys,
                                           const std::function<void(const DataEntryView&)>& each) override;

    std::map<std::string, std::int64_t> balances(const std::string& playerId) override;
    std::optional<std::int64_t> changeBalance(const std::string& playerId, const std::string& code, std::int64_t delta,
                                              std::int64_t minimum, std::int64_t maximum) override;
    std::optional<std::pair<std::int64_t, std::int64_t>> exchangeBalances(const std::string& playerId,
                                                                          const std::string& fromCode,
                                                                          std::int64_t fromAmount,
                                                                          const std::string& toCode,
                                                                          std::int64_t toAmount, std::int64_t minimum,
                                                                          std::int64_t maximum) override;

    ReceiptCredit creditReceipt(const std::string& playerId, const std::string& receiptId, const std::string& code,
                                std::int64_t amount, std::int64_t maximum, std::int64_t nowMs) override;
    std::optional<std::int32_t> updateStatistic(const std::string& playerId, const std::string& name,
                                                std::int32_t value, Aggregation aggregation,
                                                std::int64_t nowMs) override;
    std::vector<std::pair<std::string, std::int32_t>> statisticsOf(const std::string& playerId) override;
    std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> statisticsOfPlayers(
        const std::vector<std::string>& playerIds) override;
    BoardChanges leaderboardChanges(const std::string& name, std::int64_t mark) override;
    std::vector<std::string> statisticNames() override;
    std::vector<StatRow> statisticAmong(const std::string& name, const std::vector<std::string>& playerIds) override;

    void createIdentity(const SocialIdentity& identity) override;
    std::optional<SocialIdentity> identityById(const std::string& id) override;
    std::optional<SocialIdentity> identityByKey(const std::string& keyDigest) override;
    void updateIdentity(const SocialIdentity& identity) override;
    void addFriendship(const std::string& a, const std::string& b) override;
    std::vector<std::string> friendsOf(const std::string& identityId) override;
    void putSocialToken(const std::string& digest, const std::string& identityId, std::int64_t expiresMs) override;
    std::optional<std::string> socialTokenIdentity(const std::string& digest, std::int64_t nowMs) override;

    void addPush(const PushMessage& message) override;
    std::vector<PushMessage> takePushes(const std::string& targetId, std::size_t max) override;


    void putRecoveryToken(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) override;
    std::optional<std::string> takeRecoveryToken(const std::string& digest, std::int64_t nowMs) override;

    std::optional<std::string> keptReply(const std::string& playerId, const std::string& requestKey,
                                         std::int64_t nowMs) override;
    bool keepReply(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                   std::int64_t nowMs, std::int64_t expiresMs) override;

    void atomically(const std::function<void()>& change) override;
    bool batchesWrites() const override { return true; }
    void writeInNextBatch(std::function<void()> change, std::function<void(std::exception_ptr)> done) override;

    std::optional<std::string> titleData(const std::string& key) override;
    void setTitleData(const std::string& key, const std::string& value) override;

    class Statement;

private:
    // Prepared statements by their text, looked up without copying the text.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Statements = std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>>;
    static Statement& cached(Statements& statements, sqlite3* db, const char* sql);

    struct PendingWrite;
    // Runs one write with whatever other writes are waiting, in one durable commit.
    template <typename F>
    auto write(F&& body) -> decltype(body()) {
        using R = decltype(body());
        if constexpr (std::is_void_v<R>) {
            runWrite(std::function<void()>(std::forward<F>(body)));
        } else {
            std::optional<R> result;
            runWrite(std::function<void()>([&] { result.emplace(body()); }));
            return std::move(*result);
        }
    }
    void runWrite(const std::function<void()>& body);
    // Queues a write for the writer; false once the store is stopping.
    bool enqueue(PendingWrite* write);

    struct Reader;
    // A connection to read on for the scope: a free reader, or the main connection when
    // there is none or the caller is inside a write.
    class ReadLease {
    public:
        explicit ReadLease(SqliteStore& store);
        ~ReadLease();
        ReadLease(const ReadLease&) = delete;
        ReadLease& operator=(const ReadLease&) = delete;
        Statement& prepare(const char* sql);

    private:
        SqliteStore& store_;
        Reader* reader_ = nullptr;
        std::optional<std::lock_guard<std::recursive_mutex>> main_;
    };
    void openReaders(const std::string& path, std::size_t count);
    // The writer thread: batch after batch, for as long as writes keep coming.
    void writeBatches();
    void writeBatch(const std::vector<PendingWrite*>& batch);
    // Runs a cached statement that answers no rows (transaction control).
    void control(const char* sql);
    class Transaction;
    void stopWriter();

    Statement& prepare(const char* sql);
    void exec(const char* sql);
    // Brings a database made by an older build up to the current schema.
    void migrate();
    std::optional<PlayerRecord> onePlayer(const char* sql, const std::string& value);

    // The rows of one entry and one kept reply, as a write or the journal stores them.
    void putEntry(const std::string& playerId, const std::string& key, const std::string& value,
                  std::int64_t updatedMs, Permission permission);
    void removeEntry(const std::string& playerId, const std::string& key);
    bool keepReplyRow(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                      std::int64_t nowMs, std::int64_t expiresMs);

    // ---- the data journal
    // A player's data changes that the database does not hold yet, over what it holds.
    struct PlayerChanges {
        std::map<std::string, std::optional<DataEntry>, std::less<>> entries;  // nullopt: removed
        std::map<std::string, KeptReplyRecord, std::less<>> kept;             // by request key
        std::optional<std::int64_t> bytes;  // the player's keys and values with the changes
        std::int64_t lastMs = 0;            // the time of the latest change
    };
    using ChangesByPlayer = std::unordered_map<std::string, PlayerChanges>;
    static void mergeChanges(PlayerChanges& into, PlayerChanges&& from);
    DataUpdateResult journalUpdate(const std::string& playerId, const DataUpdate& update);
    bool journalReply(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                      std::int64_t nowMs, std::int64_t expiresMs);
    // The changes of the player not in the database yet, copied; nullopt when the database
    // took in journaled changes since `applies` was read, and the read must be made again.
    std::optional<PlayerChanges> unappliedChanges(const std::string& playerId, std::uint64_t applies);
    const std::optional<DataEntry>* changedEntry(const std::string& playerId, const std::string& key) const;
    std::int64_t dataBytesNow(const std::string& playerId);
    // Ends the write being run: its changes join the batch's, or are dropped with it.
    void keepWriteChanges();
    void dropBatchChanges();
    // Appends the batch's changes to the journal; they count once it is synced.
    void journalBatch(const std::vector<PendingWrite*>& journaled);
    bool journalDue() const;
    // Writes every journaled change into the database in one commit and starts the journal over.
    void applyJournal();

    std::unique_ptr<DataJournal> journal_;
    std::uint64_t journalApplyBytes_ = 0;
    std::mutex journaledMutex_;          // journaled_ for readers; only the writer changes it
    ChangesByPlayer journaled_;          // synced to the journal, not yet in the database
    std::atomic<std::uint64_t> applies_{0};
    std::chrono::steady_clock::time_point firstJournaled_;
    // The writer's own, while a batch is written: the changes of the batch so far, and of the
    // write being run, with their records.
    ChangesByPlayer batchChanges_, writeChanges_;
    std::vector<DataChange> batchRecords_, writeRecords_;

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;  // the connection
    std::mutex queueMutex_;        // the writes waiting for the next batch
    std::condition_variable writesWaiting_;
    std::vector<PendingWrite*> pending_;
    bool stopping_ = false;
    bool writerWaiting_ = false;
    std::atomic<std::thread::id> batchThread_{};
    std::thread writer_;
    std::vector<std::unique_ptr<Reader>> readers_;
    Statements statements_;
};

}  // namespace backend
