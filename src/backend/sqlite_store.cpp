#include "backend/sqlite_store.hpp"

#include <fcntl.h>
#include <semaphore.h>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "backend/errors.hpp"
#include "backend/text_checks.hpp"

namespace backend {
namespace {

// An I/O error as what caused it, when the system's error number or the disk tells.
int causeOf(int code, int systemErrno, const std::string& file) {
    if ((code & 0xFF) != SQLITE_IOERR) return code;
    if (systemErrno == ENOSPC || systemErrno == EDQUOT) return SQLITE_FULL;
    if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM) return SQLITE_READONLY;
    // SQLite keeps no error number for a failed write to the journal: ask the file system.
    struct statvfs fsInfo {};
    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    if (!file.empty() && ::statvfs(folder.empty() ? "." : folder.c_str(), &fsInfo) == 0) {
        if (fsInfo.f_flag & ST_RDONLY) return SQLITE_READONLY;
        if (fsInfo.f_bavail == 0) return SQLITE_FULL;
    }
    return code;
}

// In words a player can act on.
std::string storageProblem(int code, int systemErrno, const std::string& file, const std::string& detail) {
    code = causeOf(code, systemErrno, file);
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the file is damaged (" + detail + ")";
        case SQLITE_READONLY:
        case SQLITE_PERM: return "the file cannot be written (" + detail + ")";
        case SQLITE_FULL: return "the disk is full (" + detail + ")";
        case SQLITE_CANTOPEN: return "the file cannot be opened (" + detail + ")";
        case SQLITE_IOERR: return "the disk could not read or write the file (" + detail + ")";
        default: return "the file cannot be used (" + detail + ")";
    }
}

// The file itself failing, as opposed to a statement or a busy lock.
bool fileFailed(int code) {
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR: return true;
        default: return false;
    }
}

[[noreturn]] void fail(sqlite3* db, const char* what) {
    // SQLite's messages name tables and columns, never bound values.
    const std::string message = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db);
    const char* file = sqlite3_db_filename(db, "main");
    if (fileFailed(code) && file && *file)
        throw StorageFailure({file, storageProblem(code, sqlite3_system_errno(db), file, message)});
    throw ServiceError(ErrorCode::ServiceUnavailable, std::string("storage ") + what + ": " + message);
}

Conflict conflictFrom(sqlite3* db) {
    const std::string_view msg = sqlite3_errmsg(db);
    if (msg.find("players.id") != std::string_view::npos) return Conflict::PlayerId;
    if (msg.find("players.device_id") != std::string_view::npos) return Conflict::Device;
    if (msg.find("players.email_fold") != std::string_view::npos) return Conflict::Email;
    if (msg.find("players.name_fold") != std::string_view::npos) return Conflict::DisplayName;
    if (msg.find("players.social_id") != std::string_view::npos) return Conflict::Social;
    fail(db, "constraint");
}

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  created_ms INTEGER NOT NULL,
  device_id TEXT UNIQUE,
  email TEXT,
  email_fold TEXT UNIQUE,
  password_hash TEXT,
  display_name TEXT,
  name_fold TEXT UNIQUE,
  avatar_url TEXT NOT NULL DEFAULT '',
  social_id TEXT UNIQUE,
  country_code TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS sessions (
  digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_player ON sessions (player_id);
CREATE TABLE IF NOT EXISTS sign_in_failures (scope TEXT NOT NULL, at_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sign_in_failures_scope ON sign_in_failures (scope, at_ms);
CREATE INDEX IF NOT EXISTS sign_in_failures_at ON sign_in_failures (at_ms);
CREATE TABLE IF NOT EXISTS player_data (
  player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated_ms INTEGER NOT NULL,
  public INTEGER NOT NULL, PRIMARY KEY (player_id, key)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS currencies (
  player_id TEXT NOT NULL, code TEXT NOT NULL, balance INTEGER NOT NULL, PRIMARY KEY (player_id, code)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS statistics (
  player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL, updated_ms INTEGER NOT NULL,
  PRIMARY KEY (player_id, name)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS identities (
  id TEXT PRIMARY KEY, key_digest TEXT UNIQUE, first_name TEXT NOT NULL, last_name TEXT NOT NULL,
  email TEXT NOT NULL, picture_url TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS friendships (a TEXT NOT NULL, b TEXT NOT NULL, PRIMARY KEY (a, b)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS social_tokens (
  digest TEXT PRIMARY KEY, identity_id TEXT NOT NULL, expires_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS pushes (
  id INTEGER PRIMARY KEY AUTOINCREMENT, sender_id TEXT NOT NULL, target_id TEXT NOT NULL,
  subject TEXT NOT NULL, message TEXT NOT NULL, created_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS pushes_target ON pushes (target_id, id);
-- Mail was once kept here, recovery codes in the clear with it.
DROP TABLE IF EXISTS outbox;
CREATE TABLE IF NOT EXISTS recovery_tokens (
  digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
)SQL";

// The bytes of each player's keys and values, kept in step by triggers so the size bound of
// an update reads one row instead of summing every entry of the player.
const char* kDataSizeSchema = R"SQL(
CREATE TABLE IF NOT EXISTS player_data_size (player_id TEXT PRIMARY KEY, bytes INTEGER NOT NULL) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS player_data_size_insert AFTER INSERT ON player_data BEGIN
  INSERT INTO player_data_size (player_id, bytes)
    VALUES (new.player_id, length(CAST(new.key AS BLOB)) + length(CAST(new.value AS BLOB)))
    ON CONFLICT (player_id) DO UPDATE SET bytes = bytes + excluded.bytes;
END;
CREATE TRIGGER IF NOT EXISTS player_data_size_delete AFTER DELETE ON player_data BEGIN
  UPDATE player_data_size SET bytes = bytes - length(CAST(old.key AS BLOB)) - length(CAST(old.value AS BLOB))
    WHERE player_id = old.player_id;
END;
CREATE TRIGGER IF NOT EXISTS player_data_size_update AFTER UPDATE OF key, value ON player_data BEGIN
  UPDATE player_data_size SET bytes = bytes - length(CAST(old.key AS BLOB)) - length(CAST(old.value AS BLOB))
    WHERE player_id = old.player_id;
  INSERT INTO player_data_size (player_id, bytes)
    VALUES (new.player_id, length(CAST(new.key AS BLOB)) + length(CAST(new.value AS BLOB)))
    ON CONFLICT (player_id) DO UPDATE SET bytes = bytes + excluded.bytes;
END;
)SQL";

// A database written before the figures existed gets them summed once, in the same step
// that adds the triggers, so no write falls between the sum and the first trigger.
const char* kDataSizeBackfill = R"SQL(
INSERT OR REPLACE INTO player_data_size (player_id, bytes)
  SELECT player_id, SUM(length(CAST(key AS BLOB)) + length(CAST(value AS BLOB))) FROM player_data GROUP BY player_id;
)SQL";

// Positions come from the servers' memory. Each write of a statistic takes the next number of
// its board, under the write lock, so a reader asks for the rows past the last it saw.
const char* kBoardChangesSchema = R"SQL(
DROP INDEX IF EXISTS statistics_rank;
ALTER TABLE statistics ADD COLUMN seq INTEGER NOT NULL DEFAULT 0;
CREATE INDEX statistics_changes ON statistics (name, seq);
)SQL";

// Each currency of a purchase receipt is credited once.
const char* kCreditedReceipts = R"SQL(
CREATE TABLE IF NOT EXISTS credited_receipts (
  receipt_id TEXT NOT NULL, code TEXT NOT NULL, player_id TEXT NOT NULL, amount INTEGER NOT NULL,
  credited_ms INTEGER NOT NULL, PRIMARY KEY (receipt_id, code)
) WITHOUT ROWID;
)SQL";

// Each step brings the schema from the version before it to its own; steps only ever get
// appended. kSchema holds what came before the first.
// Replies to changes, by the client's request key, so a change sent again is not made twice.
const char* kKeptRepliesSchema = R"SQL(
CREATE TABLE IF NOT EXISTS kept_replies (
  player_id TEXT NOT NULL, request_key TEXT NOT NULL, reply TEXT NOT NULL, expires_ms INTEGER NOT NULL,
  PRIMARY KEY (player_id, request_key)
) WITHOUT ROWID;
)SQL";

const std::vector<std::vector<const char*>> kSchemaSteps = {
    {kDataSizeSchema, kDataSizeBackfill},  // 1: player_data_size
    {kBoardChangesSchema},                 // 2: positions from memory, changes by sequence
    {kCreditedReceipts},                   // 3: credited_receipts
    {kKeptRepliesSchema},                  // 4: kept_replies
};
const int kSchemaVersion = static_cast<int>(kSchemaSteps.size());

const char* kPlayerColumns =
    "id, created_ms, COALESCE(display_name,''), avatar_url, COALESCE(email,''), COALESCE(password_hash,''), "
    "COALESCE(social_id,''), country_code";

}  // namespace

// A prepared statement, reset and unbound after every use.
class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }

    Statement& bind(int i, const std::string& v) {
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, const std::optional<std::string>& v) {
        if (v) return bind(i, *v);
        check(sqlite3_bind_null(stmt_, i));
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    // True while a row is ready.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        lastError_ = rc;
        if ((rc & 0xFF) == SQLITE_CONSTRAINT) throw ConstraintFailed{};
        fail(db_, "step");
    }
    void run() {
        while (step()) {
        }
    }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    // Valid until the next step or reset.
    std::string_view view(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    struct ConstraintFailed {};

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int lastError_ = 0;
};

namespace {

// Resets the statement when the scope ends, whatever happened.
struct Use {
    SqliteStore::Statement& s;
    ~Use() { s.reset(); }
    SqliteStore::Statement* operator->() { return &s; }
};

PlayerRecord readPlayer(const SqliteStore::Statement& s) {
    PlayerRecord p;
    p.id = s.text(0);
    p.createdMs = s.integer(1);
    p.displayName = s.text(2);
    p.avatarUrl = s.text(3);
    p.email = s.text(4);
    p.passwordHash = s.text(5);
    p.socialId = s.text(6);
    p.countryCode = s.text(7);
    return p;
}

}  // namespace

namespace {

bool isFile(const std::string& path) { return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0; }

// SQLite gives the -wal and -shm files the mode of the database, so it is created owner-only
// before SQLite sees it; files left by older runs lose their group and other bits.
void keepOwnerOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* ext : {"", "-wal", "-shm"}) {
        const std::string f = path + ext;
        struct stat st {};
        if (::stat(f.c_str(), &st) == 0 && (st.st_mode & 077)) ::chmod(f.c_str(), st.st_mode & 0700);
    }
}

// SQLite counts every allocation under one lock of the process unless told not to; with
// several connections reading at once that lock is contended on every row. It can only be
// said before SQLite starts, so a process that started it earlier keeps counting.
void stopAllocationCounts() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// The exclusive form of the plain VFS for a database file: the process holds the file against
// other processes, so the WAL index lives in the process's memory and beginning or ending a
// read takes no file lock; with several reader threads those lock calls, made under one mutex
// of the process, were where reads queued. Any other VFS (one that injects faults) is kept.
const char* vfsFor(const std::string& path) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return isFile(path) && vfs && std::string_view(vfs->zName) == "unix" ? "unix-excl" : nullptr;
}

// Journaled changes reach the database once this old (or once the journal holds the options'
// bytes): the database file alone is then never far behind.
constexpr auto kJournalAge = std::chrono::seconds(1);

std::size_t entryBytes(std::string_view key, std::string_view value) { return key.size() + value.size(); }

}  // namespace

SqliteStore::SqliteStore(const std::string& path, SqliteStoreOptions options) {
    const bool checkIntegrity = options.checkIntegrity;
    stopAllocationCounts();
    const bool file = isFile(path);
    if (file) keepOwnerOnly(path);
    // Every use of the connection holds mutex_, so SQLite need not lock it again.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, vfsFor(path));
    // From here every refusal frees the connection: the constructor's failure runs no destructor.
    auto refuseWith = [&](const std::string& problem) {
        statements_.clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StorageOpenError(path, problem);
    };
    auto refuse = [&](int code, const std::string& detail) {
        refuseWith(storageProblem(code, db_ ? sqlite3_system_errno(db_) : 0, path, detail));
    };
    if (rc != SQLITE_OK) refuse(rc, db_ ? sqlite3_errmsg(db_) : "out of memory");
    // A read-only file is refused before anything tries to write to it.
    if (sqlite3_db_readonly(db_, "main") == 1) refuse(SQLITE_READONLY, "read-only");
    sqlite3_busy_timeout(db_, 5000);
    auto run = [&](const char* sql) {
        char* err = nullptr;
        const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (code == SQLITE_OK) return;
        const std::string msg = err ? err : sqlite3_errstr(code);
        sqlite3_free(err);
        refuse(code, msg);
    };
    if (checkIntegrity && file) {
        // quick_check answers "ok", or rows naming what is wrong.
        std::string verdict;
        sqlite3_stmt* check = nullptr;
        int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(check);
            if (code == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                verdict = t ? t : "";
                code = SQLITE_OK;
            }
        }
        const std::string msg = code == SQLITE_OK ? verdict : sqlite3_errmsg(db_);
        sqlite3_finalize(check);
        if (code != SQLITE_OK) refuse(code, msg);
        if (verdict != "ok") refuse(SQLITE_CORRUPT, verdict);
    }
    // WAL with FULL sync: a commit is on disk before it returns, so an acknowledged write
    // survives a crash or power loss.
    run("PRAGMA journal_mode=WAL");
    run("PRAGMA synchronous=FULL");
    run("PRAGMA foreign_keys=ON");
    run(kSchema);
    try {
        migrate();
        // Changes a crash left in the journal reach the database before anything is read, also
        // when this store does not journal: later writes must not be overtaken by them.
        const std::string journalPath = path + "-datalog";
        if (file && (options.journalData || ::access(journalPath.c_str(), F_OK) == 0)) {
            journal_ = std::make_unique<DataJournal>(journalPath);
            journalApplyBytes_ = options.journalApplyBytes;
            for (DataChange& change : journal_->recover()) {
                PlayerChanges replayed;
                for (const auto& key : change.update.remove) replayed.entries[key] = std::nullopt;
                for (auto& [key, value] : change.update.set)
                    replayed.entries[key] = DataEntry{key, std::move(value), change.update.nowMs, change.update.permission};
                if (change.kept) replayed.kept[change.kept->requestKey] = std::move(*change.kept);
                replayed.lastMs = change.update.nowMs;
                mergeChanges(journaled_[change.playerId], std::move(replayed));
            }
            applyJournal();
            if (!options.journalData) {
                journal_.reset();
                if (::unlink(journalPath.c_str()) != 0 && errno != ENOENT)
                    throw StorageFailure({journalPath, std::string("the file cannot be removed (") + std::strerror(errno) + ")"});
            }
        }
    } catch (const StorageFailure& e) {
        refuseWith(e.problem());
    } catch (const std::exception& e) {
        refuse(sqlite3_errcode(db_), e.what());
    }
    openReaders(path, 8);
    writer_ = std::thread([this] { writeBatches(); });
}


SqliteStore::~SqliteStore() {
    stopWriter();
    readers_.clear();
    statements_.clear();
    sqlite3_close(db_);
}

void SqliteStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        fail(db_, "exec");
    }
}

SqliteStore::Statement& SqliteStore::cached(Statements& statements, sqlite3* db, const char* sql) {
    const std::string_view text(sql);
    if (const auto it = statements.find(text); it != statements.end()) return *it->second;
    return *statements.emplace(std::string(text), std::make_unique<Statement>(db, sql)).first->second;
}

SqliteStore::Statement& SqliteStore::prepare(const char* sql) { return cached(statements_, db_, sql); }

// A connection of its own for reads: with WAL it reads the last commit while a batch is
// being written and synced on the main connection.
struct SqliteStore::Reader {
    sqlite3* db = nullptr;
    std::mutex mutex;
    Statements statements;
    ~Reader() {
        statements.clear();
        sqlite3_close_v2(db);
    }
};

void SqliteStore::openReaders(const std::string& path, std::size_t count) {
    // An in-memory database is private to its connection; reads stay on the main one.
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        auto reader = std::make_unique<Reader>();
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &reader->db, flags, vfsFor(path)) != SQLITE_OK)
            return;  // fewer readers only means more waiting on the main connection
        sqlite3_busy_timeout(reader->db, 5000);
        readers_.push_back(std::move(reader));
    }
}

SqliteStore::ReadLease::ReadLease(SqliteStore& store) : store_(store) {
    // Inside a write the write's own changes must be seen: read on the main connection.
    if (store.readers_.empty() || store.batchThread_.load() == std::this_thread::get_id()) {
        main_.emplace(store.mutex_);
        return;
    }
    // Each thread starts at a reader of its own, so a server's threads each keep to one
    // connection (its statements and pages stay in that thread's cache) and rarely meet.
    static std::atomic<std::size_t> threads{0};
    static thread_local const std::size_t home = threads.fetch_add(1, std::memory_order_relaxed);
    const std::size_t n = store.readers_.size();
    for (std::size_t i = 0; i < n && !reader_; ++i) {
        Reader& r = *store.readers_[(home + i) % n];
        if (r.mutex.try_lock()) reader_ = &r;
    }
    if (!reader_) {
        reader_ = store.readers_[home % n].get();
        reader_->mutex.lock();
    }
}

SqliteStore::ReadLease::~ReadLease() {
    if (reader_) reader_->mutex.unlock();
}

SqliteStore::Statement& SqliteStore::ReadLease::prepare(const char* sql) {
    if (!reader_) return store_.prepare(sql);
    return cached(reader_->statements, reader_->db, sql);
}

// One write's changes, all or none: BEGIN IMMEDIATE ... COMMIT on its own, or a savepoint
// inside the batch transaction of write(); rolled back when left without commit.
class SqliteStore::Transaction {
public:
    explicit Transaction(SqliteStore& store) : store_(store), nested_(sqlite3_get_autocommit(store.db_) == 0) {
        store_.control(nested_ ? "SAVEPOINT tx" : "BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!open_) return;
        try {
            if (nested_) {
                store_.control("ROLLBACK TO tx");
                store_.control("RELEASE tx");
            } else {
                store_.control("ROLLBACK");
            }
        } catch (...) {
            // The batch around it sees the connection's state and fails the write.
        }
    }
    void commit() {
        store_.control(nested_ ? "RELEASE tx" : "COMMIT");
        open_ = false;
    }

private:
    SqliteStore& store_;
    bool nested_;
    bool open_ = true;
};

// Transaction control runs for every write, so it is prepared once like any other statement.
void SqliteStore::control(const char* sql) {
    Use s{prepare(sql)};
    s->run();
}

// A write waiting for its batch. Its semaphore is posted once: by the writer for the first
// write of a batch, and by the write before it in the batch's wake tree for every other, so
// the writer wakes one thread per batch and the rest wake each other.
struct SqliteStore::PendingWrite {
    explicit PendingWrite(const std::function<void()>* b) : body(b) { sem_init(&written, 0, 0); }
    PendingWrite(std::function<void()> change, std::function<void(std::exception_ptr)> finished)
        : body(&own), own(std::move(change)), done(std::move(finished)) {
        sem_init(&written, 0, 0);
    }
    ~PendingWrite() { sem_destroy(&written); }
    PendingWrite(const PendingWrite&) = delete;
    PendingWrite& operator=(const PendingWrite&) = delete;

    const std::function<void()>* body;
    std::exception_ptr error;
    PendingWrite* wakes[2] = {nullptr, nullptr};
    sem_t written;
    // A write handed over whole: the writer owns it and calls `done` instead of waking anyone.
    std::function<void()> own;
    std::function<void(std::exception_ptr)> done;
};

bool SqliteStore::enqueue(PendingWrite* write) {
    bool wake = false;
    {
        std::lock_guard queue(queueMutex_);
        if (stopping_) return false;
        pending_.push_back(write);
        wake = writerWaiting_ && pending_.size() == 1;
    }
    if (wake) writesWaiting_.notify_one();
    return true;
}

void SqliteStore::writeInNextBatch(std::function<void()> change, std::function<void(std::exception_ptr)> done) {
    auto write = std::make_unique<PendingWrite>(std::move(change), std::move(done));
    if (!enqueue(write.get())) {
        write->done(std::make_exception_ptr(ServiceError(ErrorCode::ServiceUnavailable, "the store is closing")));
        return;
    }
    write.release();  // the writer's from here
}

// Writes that arrive while a batch is being written wait together; the writer thread runs
// them one after another in one transaction, each under a savepoint of its own, and syncs
// once. Batches follow each other without a hand-over while writes keep coming. Nothing is
// acknowledged before its batch is on disk, and one write's failure is its own.
void SqliteStore::runWrite(const std::function<void()>& body) {
    if (batchThread_.load() == std::this_thread::get_id()) {  // a write inside a write
        body();
        return;
    }
    PendingWrite mine(&body);
    if (!enqueue(&mine)) throw ServiceError(ErrorCode::ServiceUnavailable, "the store is closing");
    while (sem_wait(&mine.written) != 0) {
        // Only a signal interrupts the wait; the post is still to come.
    }
    // Posted, so the writer is done with this write and with the ones it points to, which
    // are still waiting and cannot be gone.
    for (PendingWrite* next : mine.wakes)
        if (next) sem_post(&next->written);
    if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteStore::writeBatches() {
    std::vector<PendingWrite*> batch, waiting, handed;
    for (;;) {
        bool stop = false;
        {
            std::unique_lock queue(queueMutex_);
            writerWaiting_ = true;
            const auto ready = [this] { return stopping_ || !pending_.empty(); };
            // Journaled changes reach the database within a second even when no write follows.
            if (journal_ && !journaled_.empty())
                writesWaiting_.wait_until(queue, firstJournaled_ + kJournalAge, ready);
            else
                writesWaiting_.wait(queue, ready);
            writerWaiting_ = false;
            stop = stopping_ && pending_.empty();  // every write asked has been made
            batch.swap(pending_);
        }
        if (!batch.empty()) writeBatch(batch);
        // Waiting writes wake each other; the ones handed over whole are finished here. The
        // batch is split first: a woken write may be gone at once.
        waiting.clear();
        handed.clear();
        for (PendingWrite* w : batch) (w->done ? handed : waiting).push_back(w);
        for (std::size_t i = 0; i < waiting.size(); ++i)
            for (std::size_t k = 0; k < 2; ++k)
                if (const std::size_t child = 2 * i + 1 + k; child < waiting.size()) waiting[i]->wakes[k] = waiting[child];
        if (!waiting.empty()) sem_post(&waiting.front()->written);
        for (PendingWrite* w : handed) {
            const std::unique_ptr<PendingWrite> owned(w);
            try {
                owned->done(owned->error);
            } catch (...) {
                // A caller's hand-off failing is its own; the writer goes on.
            }
        }
        batch.clear();
        // After the batch is acknowledged, so that it does not wait for the database too.
        if (journal_ && (stop || journalDue())) {
            try {
                applyJournal();
            } catch (...) {
                // Still in the journal and in memory; the next try is after the next batch.
            }
        }
        if (stop) return;
    }
}

void SqliteStore::stopWriter() {
    {
        std::lock_guard queue(queueMutex_);
        stopping_ = true;
    }
    writesWaiting_.notify_one();
    if (writer_.joinable()) writer_.join();
}

void SqliteStore::writeBatch(const std::vector<PendingWrite*>& batch) {
    std::lock_guard lock(mutex_);
    batchThread_ = std::this_thread::get_id();
    std::vector<PendingWrite*> journaled;
    auto failAll = [&](const std::exception_ptr& e) {
        for (PendingWrite* w : batch) w->error = e;
        dropBatchChanges();
    };
    // Whether a statement of transaction control worked; its failure is the batch's.
    auto sql = [this](const char* text) {
        try {
            control(text);
            return true;
        } catch (...) {
            return false;
        }
    };
    try {
        control("BEGIN IMMEDIATE");
        for (PendingWrite* w : batch) {
            control("SAVEPOINT write");
            const int changedBefore = sqlite3_total_changes(db_);
            try {
                (*w->body)();
                // Journal and database are synced apart: one write goes to one of them.
                if (!writeRecords_.empty() && sqlite3_total_changes(db_) != changedBefore)
                    throw std::logic_error("a write that changes player data changes nothing else");
                control("RELEASE write");
                if (!writeRecords_.empty()) {
                    keepWriteChanges();
                    journaled.push_back(w);
                }
            } catch (...) {
                w->error = std::current_exception();
                writeChanges_.clear();
                writeRecords_.clear();
                // Some failures (a full disk, I/O) end the whole transaction: then the writes
                // before this one are gone too and must not be acknowledged.
                if (sqlite3_get_autocommit(db_) || !sql("ROLLBACK TO write") || !sql("RELEASE write"))
                    throw;
            }
        }
        control("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db_)) sql("ROLLBACK");
        failAll(std::current_exception());
    }
    if (!journaled.empty() && !batchRecords_.empty()) journalBatch(journaled);
    batchThread_ = std::thread::id();
}

void SqliteStore::migrate() {
    Transaction tx(*this);
    exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    std::optional<int> stored;
    {
        Use s{prepare("SELECT version FROM schema_version")};
        if (s->step()) stored = static_cast<int>(s->integer(0));
    }
    int version = 0;
    if (stored) {
        version = *stored;
    } else {
        // Builds before the table kept the version in the file header.
        Use s{prepare("PRAGMA user_version")};
        if (s->step()) version = static_cast<int>(s->integer(0));
    }
    if (version > kSchemaVersion)
        throw ServiceError(ErrorCode::ServiceUnavailable, "storage: the database schema is version " +
                                                              std::to_string(version) + ", newer than this server's " +
                                                              std::to_string(kSchemaVersion));
    if (stored && version == kSchemaVersion) return;
    for (int v = version; v < kSchemaVersion; ++v)
        for (const char* sql : kSchemaSteps[static_cast<std::size_t>(v)]) exec(sql);
    {
        Use s{prepare(stored ? "UPDATE schema_version SET version = ?1"
                             : "INSERT INTO schema_version (version) VALUES (?1)")};
        s->bind(1, static_cast<std::int64_t>(kSchemaVersion)).run();
    }
    tx.commit();
}

// ---- accounts

Conflict SqliteStore::createPlayer(const NewPlayer& player) {
    return write([&]() -> Conflict {
        Transaction tx(*this);
        try {
            Use s{prepare(
                "INSERT INTO players (id, created_ms, device_id, email, email_fold, password_hash, display_name, "
                "name_fold, social_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")};
            s->bind(1, player.id).bind(2, player.createdMs).bind(3, player.deviceId).bind(4, player.email);
            s->bind(5, player.email ? std::optional(foldCase(*player.email)) : std::nullopt);
            s->bind(6, player.passwordHash).bind(7, player.displayName);
            s->bind(8, player.displayName ? std::optional(foldCase(*player.displayName)) : std::nullopt);
            s->bind(9, player.socialId);
            s->run();
        } catch (const Statement::ConstraintFailed&) {
            return conflictFrom(db_);
        }
        for (const auto& [code, balance] : player.balances) {
            Use s{prepare("INSERT INTO currencies (player_id, code, balance) VALUES (?1, ?2, ?3)")};
            s->bind(1, player.id).bind(2, code).bind(3, static_cast<std::int64_t>(balance)).run();
        }
        tx.commit();
        return Conflict::None;
    });
}

std::optional<PlayerRecord> SqliteStore::onePlayer(const char* sql, const std::string& value) {
    ReadLease r(*this);
    Use s{r.prepare(sql)};
    s->bind(1, value);
    if (!s->step()) return std::nullopt;
    return readPlayer(s.s);
}

std::optional<PlayerRecord> SqliteStore::playerById(const std::string& id) {
    static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM players WHERE id = ?1";
    return onePlayer(sql.c_str(), id);
}
std::optional<PlayerRecord> SqliteStore::playerByDevice(const std::string& deviceId) {
    static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM players WHERE device_id = ?1";
    return onePlayer(sql.c_str(), deviceId);
}
std::optional<PlayerRecord> SqliteStore::playerByEmail(const std::string& email) {
    static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM players WHERE email_fold = ?1";
    return onePlayer(sql.c_str(), foldCase(email));
}
std::optional<PlayerRecord> SqliteStore::playerBySocial(const std::string& socialId) {
    static const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM players WHERE social_id = ?1";
    return onePlayer(sql.c_str(), socialId);
}

std::vector<PlayerRecord> SqliteStore::playersById(const std::vector<std::string>& ids) {
    static const std::string sql = std::string("SELECT ") + kPlayerColumns +
                                   " FROM players WHERE id IN (SELECT value FROM json_each(?1))";
    ReadLease r(*this);
    std::vector<PlayerRecord> out;
    Use s{r.prepare(sql.c_str())};
    s->bind(1, nlohmann::json(ids).dump());
    while (s->step()) out.push_back(readPlayer(s.s));
    return out;
}

std::vector<PlayerRecord> SqliteStore::playersBySocial(const std::vector<std::string>& socialIds) {
    std::vector<PlayerRecord> out;
    for (const auto& id : socialIds)
        if (auto p = playerBySocial(id)) out.push_back(std::move(*p));
    return out;
}

Conflict SqliteStore::setDisplayName(const std::string& playerId, const std::string& name) {
    return write([&]() -> Conflict {
        try {
            Use s{prepare("UPDATE players SET display_name = ?2, name_fold = ?3 WHERE id = ?1")};
            s->bind(1, playerId).bind(2, name).bind(3, foldCase(name)).run();
        } catch (const Statement::ConstraintFailed&) {
            return conflictFrom(db_);
        }
        return Conflict::None;
    });
}

void SqliteStore::setAvatarUrl(const std::string& playerId, const std::string& url) {
    return write([&] {
        Use s{prepare("UPDATE players SET avatar_url = ?2 WHERE id = ?1")};
        s->bind(1, playerId).bind(2, url).run();
    });
}

void SqliteStore::setPasswordHash(const std::string& playerId, const std::string& hash) {
    return write([&] {
        Transaction tx(*this);
        {
            Use s{prepare("UPDATE players SET password_hash = ?2 WHERE id = ?1")};
            s->bind(1, playerId).bind(2, hash).run();
        }
        Use s{prepare("DELETE FROM sessions WHERE player_id = ?1")};
        s->bind(1, playerId).run();
        tx.commit();
    });
}

Conflict SqliteStore::addEmailSignIn(const std::string& playerId, const std::string& email,
                                     const std::string& passwordHash, const std::string& displayName) {
    return write([&]() -> Conflict {
        try {
            Use s{prepare(
                "UPDATE players SET email = ?2, email_fold = ?3, password_hash = ?4, display_name = ?5, name_fold = ?6 "
                "WHERE id = ?1 AND email_fold IS NULL")};
            s->bind(1, playerId).bind(2, email).bind(3, foldCase(email)).bind(4, passwordHash);
            s->bind(5, displayName).bind(6, foldCase(displayName)).run();
        } catch (const Statement::ConstraintFailed&) {
            return conflictFrom(db_);
        }
        return sqlite3_changes(db_) == 1 ? Conflict::None : Conflict::Email;
    });
}

void SqliteStore::setCountryCode(const std::string& playerId, const std::string& code) {
    return write([&] {
        Use s{prepare("UPDATE players SET country_code = ?2 WHERE id = ?1")};
        s->bind(1, playerId).bind(2, code).run();
    });
}

Conflict SqliteStore::linkSocial(const std::string& playerId, const std::string& socialId, bool force) {
    return write([&]() -> Conflict {
        Transaction tx(*this);
        {
            Use s{prepare("SELECT id FROM players WHERE social_id = ?1")};
            s->bind(1, socialId);
            if (s->step() && s->text(0) != playerId) {
                if (!force) return Conflict::Social;
                const std::string holder = s->text(0);
                Use u{prepare("UPDATE players SET social_id = NULL WHERE id = ?1")};
                u->bind(1, holder).run();
            }
        }
        Use s{prepare("UPDATE players SET social_id = ?2 WHERE id = ?1")};
        s->bind(1, playerId).bind(2, socialId).run();
        tx.commit();
        return Conflict::None;
    });
}

// ---- sessions

void SqliteStore::putSession(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) {
    return write([&] {
        Use s{prepare("INSERT OR REPLACE INTO sessions (digest, player_id, expires_ms) VALUES (?1, ?2, ?3)")};
        s->bind(1, digest).bind(2, playerId).bind(3, expiresMs).run();
    });
}

std::optional<std::string> SqliteStore::sessionPlayer(const std::string& digest, std::int64_t nowMs) {
    ReadLease r(*this);
    Use s{r.prepare("SELECT player_id FROM sessions WHERE digest = ?1 AND expires_ms > ?2")};
    s->bind(1, digest).bind(2, nowMs);
    if (!s->step()) return std::nullopt;
    return s->text(0);
}

void SqliteStore::dropExpiredSessions(std::int64_t nowMs) {
    return write([&] {
        Use s{prepare("DELETE FROM sessions WHERE expires_ms <= ?1")};
        s->bind(1, nowMs).run();
    });
}

// ---- failed sign-ins

void SqliteStore::addSignInFailure(const std::string& scope, std::int64_t nowMs, std::int64_t forgetUntilMs) {
    return write([&] {
        Transaction tx(*this);
        {
            // Of every scope, so addresses that tried once long ago do not pile up.
            Use s{prepare("DELETE FROM sign_in_failures WHERE at_ms <= ?1")};
            s->bind(1, forgetUntilMs).run();
        }
        Use s{prepare("INSERT INTO sign_in_failures (scope, at_ms) VALUES (?1, ?2)")};
        s->bind(1, scope).bind(2, nowMs).run();
        tx.commit();
    });
}

std::vector<std::int64_t> SqliteStore::signInFailuresAfter(const std::string& scope, std::int64_t afterMs) {
    ReadLease r(*this);
    Use s{r.prepare("SELECT at_ms FROM sign_in_failures WHERE scope = ?1 AND at_ms > ?2 ORDER BY at_ms")};
    s->bind(1, scope).bind(2, afterMs);
    std::vector<std::int64_t> times;
    while (s->step()) times.push_back(s->integer(0));
    return times;
}

void SqliteStore::clearSignInFailures(const std::string& scope) {
    return write([&] {
        Use s{prepare("DELETE FROM sign_in_failures WHERE scope = ?1")};
        s->bind(1, scope).run();
    });
}

// ---- player data

namespace {
// A row of key, value, updated_ms, public from column `first` on.
DataEntry dataEntry(const SqliteStore::Statement& s, int first) {
    DataEntry e;
    e.key = s.text(first);
    e.value = s.text(first + 1);
    e.updatedMs = s.integer(first + 2);
    e.permission = s.integer(first + 3) ? Permission::Public : Permission::Private;
    return e;
}
}  // namespace

namespace {
// The entries as stored, with the changes not stored yet laid over them, in key order.
template <typename Changes>
std::vector<DataEntry> withChanges(std::vector<DataEntry> stored, const Changes& changes,
                                   const std::optional<std::vector<std::string>>& keys) {
    std::vector<DataEntry> out;
    out.reserve(stored.size() + changes.size());
    auto asked = [&](const std::string& key) {
        return !keys || std::find(keys->begin(), keys->end(), key) != keys->end();
    };
    auto s = stored.begin();
    auto c = changes.begin();
    while (s != stored.end() || c != changes.end()) {
        if (c == changes.end() || (s != stored.end() && s->key < c->first)) {
            out.push_back(std::move(*s++));
            continue;
        }
        if (s != stored.end() && s->key == c->first) ++s;  // the change replaces it
        if (c->second && asked(c->first)) out.push_back(*c->second);
        ++c;
    }
    return out;
}
}  // namespace

std::vector<DataEntry> SqliteStore::readData(const std::string& playerId,
                                             const std::optional<std::vector<std::string>>& keys) {
    for (;;) {
        const std::uint64_t applies = applies_.load();
        std::vector<DataEntry> out;
        {
            ReadLease r(*this);
            // The keys travel as one bound JSON array, so any number of them is one query.
            Use s{r.prepare(keys ? "SELECT key, value, updated_ms, public FROM player_data WHERE player_id = ?1 "
                                   "AND key IN (SELECT value FROM json_each(?2)) ORDER BY key"
                                 : "SELECT key, value, updated_ms, public FROM player_data WHERE player_id = ?1 "
                                   "ORDER BY key")};
            s->bind(1, playerId);
            if (keys) s->bind(2, nlohmann::json(*keys).dump());
            while (s->step()) out.push_back(dataEntry(s.s, 0));
        }
        if (!journal_) return out;
        const auto changes = unappliedChanges(playerId, applies);
        if (!changes) continue;
        if (changes->entries.empty()) return out;
        return withChanges(std::move(out), changes->entries, keys);
    }
}

std::optional<std::string> SqliteStore::sessionData(const std::string& digest, std::int64_t nowMs,
                                                    const std::optional<std::vector<std::string>>& keys,
                                                    const std::function<void(const DataEntryView&)>& each) {
    for (;;) {
        const std::uint64_t applies = applies_.load();
        ReadLease r(*this);
        // The left join answers one row of NULLs for a live session without data, none for a dead one.
        Use s{r.prepare(keys ? "SELECT s.player_id, d.key, d.value, d.updated_ms, d.public FROM sessions s "
                               "LEFT JOIN player_data d ON d.player_id = s.player_id "
                               "AND d.key IN (SELECT value FROM json_each(?3)) "
                               "WHERE s.digest = ?1 AND s.expires_ms > ?2 ORDER BY d.key"
                             : "SELECT s.player_id, d.key, d.value, d.updated_ms, d.public FROM sessions s "
                               "LEFT JOIN player_data d ON d.player_id = s.player_id "
                               "WHERE s.digest = ?1 AND s.expires_ms > ?2 ORDER BY d.key")};
        s->bind(1, digest).bind(2, nowMs);
        if (keys) s->bind(3, nlohmann::json(*keys).dump());
        if (!s->step()) return std::nullopt;
        std::string playerId = s->text(0);
        if (journal_) {
            const auto changes = unappliedChanges(playerId, applies);
            if (!changes) continue;
            if (!changes->entries.empty()) {
                std::vector<DataEntry> stored;
                if (!s->isNull(1)) {
                    do stored.push_back(dataEntry(s.s, 1));
                    while (s->step());
                }
                for (const auto& e : withChanges(std::move(stored), changes->entries, keys))
                    each(DataEntryView{e.key, e.value, e.updatedMs, e.permission});
                return playerId;
            }
        }
        if (s->isNull(1)) return playerId;
        // Straight from the row: a reply of many entries copies each text once, into the reply.
        do each(DataEntryView{s->view(1), s->view(2), s->integer(3), s->integer(4) ? Permission::Public : Permission::Private});
        while (s->step());
        return playerId;
    }
}

void SqliteStore::putEntry(const std::string& playerId, const std::string& key, const std::string& value,
                           std::int64_t updatedMs, Permission permission) {
    Use s{prepare(
        "INSERT INTO player_data (player_id, key, value, updated_ms, public) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms, "
        "public = excluded.public")};
    s->bind(1, playerId).bind(2, key).bind(3, value).bind(4, updatedMs);
    s->bind(5, static_cast<std::int64_t>(permission == Permission::Public));
    s->run();
}

void SqliteStore::removeEntry(const std::string& playerId, const std::string& key) {
    Use s{prepare("DELETE FROM player_data WHERE player_id = ?1 AND key = ?2")};
    s->bind(1, playerId).bind(2, key).run();
}

DataUpdateResult SqliteStore::updateData(const std::string& playerId, const DataUpdate& update) {
    if (journal_) return write([&] { return journalUpdate(playerId, update); });
    return write([&]() -> DataUpdateResult {
        Transaction tx(*this);
        for (const auto& key : update.remove) removeEntry(playerId, key);
        for (const auto& [key, value] : update.set)
            putEntry(playerId, key, value, update.nowMs, update.permission);
        {
            Use s{prepare("SELECT bytes FROM player_data_size WHERE player_id = ?1")};
            s->bind(1, playerId);
            // No row: the player has never stored anything.
            if (s->step() && static_cast<std::size_t>(s->integer(0)) > update.maxTotalBytes)
                return DataUpdateResult::TooLarge;
        }
        tx.commit();
        return DataUpdateResult::Ok;
    });
}

// ---- currencies

std::map<std::string, std::int64_t> SqliteStore::balances(const std::string& playerId) {
    ReadLease r(*this);
    std::map<std::string, std::int64_t> out;
    Use s{r.prepare("SELECT code, balance FROM currencies WHERE player_id = ?1")};
    s->bind(1, playerId);
    while (s->step()) out[s->text(0)] = s->integer(1);
    return out;
}

std::optional<std::int64_t> SqliteStore::changeBalance(const std::string& playerId, const std::string& code,
                                                       std::int64_t delta, std::int64_t minimum,
                                                       std::int64_t maximum) {
    return write([&]() -> std::optional<std::int64_t> {
        Transaction tx(*this);
        {
            Use s{prepare("INSERT OR IGNORE INTO currencies (player_id, code, balance) VALUES (?1, ?2, 0)")};
            s->bind(1, playerId).bind(2, code).run();
        }
        Use s{prepare(
            "UPDATE currencies SET balance = balance + ?3 WHERE player_id = ?1 AND code = ?2 "
            "AND balance + ?3 BETWEEN ?4 AND ?5 RETURNING balance")};
        s->bind(1, playerId).bind(2, code).bind(3, delta).bind(4, minimum).bind(5, maximum);
        if (!s->step()) return std::nullopt;
        const std::int64_t balance = s->integer(0);
        s->run();
        s.s.reset();
        tx.commit();
        return balance;
    });
}

std::optional<std::pair<std::int64_t, std::int64_t>> SqliteStore::exchangeBalances(
    const std::string& playerId, const std::string& fromCode, std::int64_t fromAmount, const std::string& toCode,
    std::int64_t toAmount, std::int64_t minimum, std::int64_t maximum) {
    return write([&]() -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        Transaction tx(*this);
        std::int64_t after[2] = {0, 0};
        const std::pair<const std::string*, std::int64_t> changes[2] = {{&fromCode, -fromAmount}, {&toCode, toAmount}};
        for (int i = 0; i < 2; ++i) {
            {
                Use s{prepare("INSERT OR IGNORE INTO currencies (player_id, code, balance) VALUES (?1, ?2, 0)")};
                s->bind(1, playerId).bind(2, *changes[i].first).run();
            }
            Use s{prepare(
                "UPDATE currencies SET balance = balance + ?3 WHERE player_id = ?1 AND code = ?2 "
                "AND balance + ?3 BETWEEN ?4 AND ?5 RETURNING balance")};
            s->bind(1, playerId).bind(2, *changes[i].first).bind(3, changes[i].second).bind(4, minimum).bind(5, maximum);
            if (!s->step()) return std::nullopt;  // the transaction rolls back the first change
            after[i] = s->integer(0);
            s->run();
        }
        tx.commit();
        return std::pair{after[0], after[1]};
    });
}

ReceiptCredit SqliteStore::creditReceipt(const std::string& playerId, const std::string& receiptId,
                                        const std::string& code, std::int64_t amount, std::int64_t maximum,
                                        std::int64_t nowMs) {
    return write([&]() -> ReceiptCredit {
        Transaction tx(*this);
        {
            Use s{prepare(
                "INSERT INTO credited_receipts (receipt_id, code, player_id, amount, credited_ms) "
                "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING")};
            s->bind(1, receiptId).bind(2, code).bind(3, playerId).bind(4, amount).bind(5, nowMs).run();
        }
        if (sqlite3_changes(db_) == 0) return {ReceiptCredit::Result::AlreadyCredited, 0};
        {
            Use s{prepare("INSERT OR IGNORE INTO currencies (player_id, code, balance) VALUES (?1, ?2, 0)")};
            s->bind(1, playerId).bind(2, code).run();
        }
        Use s{prepare(
            "UPDATE currencies SET balance = balance + ?3 WHERE player_id = ?1 AND code = ?2 "
            "AND balance + ?3 <= ?4 RETURNING balance")};
        s->bind(1, playerId).bind(2, code).bind(3, amount).bind(4, maximum);
        if (!s->step()) return {ReceiptCredit::Result::OutOfRange, 0};
        const std::int64_t balance = s->integer(0);
        s->run();
        s.s.reset();
        tx.commit();
        return {ReceiptCredit::Result::Credited, balance};
    });
}

// ---- statistics

std::optional<std::int32_t> SqliteStore::updateStatistic(const std::string& playerId, const std::string& name,
                                                         std::int32_t value, Aggregation aggregation,
                                                         std::int64_t nowMs) {
    return write([&]() -> std::optional<std::int32_t> {
        Transaction tx(*this);
        std::int64_t next = value;
        if (aggregation == Aggregation::Sum) {
            Use s{prepare("SELECT value FROM statistics WHERE player_id = ?1 AND name = ?2")};
            s->bind(1, playerId).bind(2, name);
            if (s->step()) next += s->integer(0);
        }
        if (next > INT32_MAX || next < INT32_MIN) return std::nullopt;
        Use s{prepare(
            "INSERT INTO statistics (player_id, name, value, updated_ms, seq) "
            "VALUES (?1, ?2, ?3, ?4, (SELECT COALESCE(MAX(seq), 0) + 1 FROM statistics WHERE name = ?2)) "
            "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms, "
            "seq = excluded.seq")};
        s->bind(1, playerId).bind(2, name).bind(3, next).bind(4, nowMs).run();
        s.s.reset();
        tx.commit();
        return static_cast<std::int32_t>(next);
    });
}

std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> SqliteStore::statisticsOfPlayers(
    const std::vector<std::string>& playerIds) {
    ReadLease r(*this);
    std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> out;
    Use s{r.prepare(
        "SELECT player_id, name, value FROM statistics WHERE player_id IN (SELECT value FROM json_each(?1)) "
        "ORDER BY player_id, name")};
    s->bind(1, nlohmann::json(playerIds).dump());
    while (s->step()) out[s->text(0)].emplace_back(s->text(1), static_cast<std::int32_t>(s->integer(2)));
    return out;
}

std::vector<std::pair<std::string, std::int32_t>> SqliteStore::statisticsOf(const std::string& playerId) {
    ReadLease r(*this);
    std::vector<std::pair<std::string, std::int32_t>> out;
    Use s{r.prepare("SELECT name, value FROM statistics WHERE player_id = ?1 ORDER BY name")};
    s->bind(1, playerId);
    while (s->step()) out.emplace_back(s->text(0), static_cast<std::int32_t>(s->integer(1)));
    return out;
}

BoardChanges SqliteStore::leaderboardChanges(const std::string& name, std::int64_t mark) {
    ReadLease r(*this);
    BoardChanges out;
    out.nextMark = mark;
    Use s{r.prepare("SELECT player_id, value, seq FROM statistics WHERE name = ?1 AND seq >= ?2")};
    s->bind(1, name).bind(2, mark);
    while (s->step()) {
        out.rows.push_back({s->text(0), static_cast<std::int32_t>(s->integer(1))});
        out.nextMark = std::max(out.nextMark, s->integer(2) + 1);
    }
    return out;
}

std::vector<std::string> SqliteStore::statisticNames() {
    ReadLease r(*this);
    std::vector<std::string> names;
    // One step down the index per name, instead of reading every row.
    Use s{r.prepare("SELECT name FROM statistics WHERE name > ?1 ORDER BY name LIMIT 1")};
    for (std::string after;;) {
        s->bind(1, after);
        if (!s->step()) break;
        after = s->text(0);
        names.push_back(after);
        s.s.reset();
    }
    return names;
}

std::vector<StatRow> SqliteStore::statisticAmong(const std::string& name, const std::vector<std::string>& playerIds) {
    ReadLease r(*this);
    std::vector<StatRow> out;
    Use s{r.prepare(
        "SELECT player_id, value FROM statistics WHERE name = ?1 AND player_id IN (SELECT value FROM json_each(?2))")};
    s->bind(1, name).bind(2, nlohmann::json(playerIds).dump());
    while (s->step()) out.push_back({s->text(0), static_cast<std::int32_t>(s->integer(1))});
    return out;
}

// ---- social directory

namespace {
SocialIdentity readIdentity(const SqliteStore::Statement& s) {
    return SocialIdentity{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5)};
}
}  // namespace

void SqliteStore::createIdentity(const SocialIdentity& identity) {
    return write([&] {
        Use s{prepare(
            "INSERT INTO identities (id, key_digest, first_name, last_name, email, picture_url) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")};
        s->bind(1, identity.id)
            .bind(2, identity.keyDigest.empty() ? std::nullopt : std::optional(identity.keyDigest))
            .bind(3, identity.firstName)
            .bind(4, identity.lastName)
            .bind(5, identity.email)
            .bind(6, identity.pictureUrl);
        try {
            s->run();
        } catch (const Statement::ConstraintFailed&) {
            fail(db_, "identity exists");
        }
    });
}

std::optional<SocialIdentity> SqliteStore::identityById(const std::string& id) {
    ReadLease r(*this);
    Use s{r.prepare(
        "SELECT id, COALESCE(key_digest,''), first_name, last_name, email, picture_url FROM identities WHERE id = ?1")};
    s->bind(1, id);
    if (!s->step()) return std::nullopt;
    return readIdentity(s.s);
}

std::optional<SocialIdentity> SqliteStore::identityByKey(const std::string& keyDigest) {
    ReadLease r(*this);
    Use s{r.prepare(
        "SELECT id, COALESCE(key_digest,''), first_name, last_name, email, picture_url FROM identities "
        "WHERE key_digest = ?1")};
    s->bind(1, keyDigest);
    if (!s->step()) return std::nullopt;
    return readIdentity(s.s);
}

void SqliteStore::updateIdentity(const SocialIdentity& identity) {
    return write([&] {
        Use s{prepare(
            "UPDATE identities SET first_name = ?2, last_name = ?3, email = ?4, picture_url = ?5 WHERE id = ?1")};
        s->bind(1, identity.id).bind(2, identity.firstName).bind(3, identity.lastName).bind(4, identity.email);
        s->bind(5, identity.pictureUrl).run();
    });
}

void SqliteStore::addFriendship(const std::string& a, const std::string& b) {
    return write([&] {
        Transaction tx(*this);
        for (const auto& [x, y] : {std::pair(a, b), std::pair(b, a)}) {
            Use s{prepare("INSERT OR IGNORE INTO friendships (a, b) VALUES (?1, ?2)")};
            s->bind(1, x).bind(2, y).run();
        }
        tx.commit();
    });
}

std::vector<std::string> SqliteStore::friendsOf(const std::string& identityId) {
    ReadLease r(*this);
    std::vector<std::string> out;
    Use s{r.prepare("SELECT b FROM friendships WHERE a = ?1 ORDER BY b")};
    s->bind(1, identityId);
    while (s->step()) out.push_back(s->text(0));
    return out;
}

void SqliteStore::putSocialToken(const std::string& digest, const std::string& identityId, std::int64_t expiresMs) {
    return write([&] {
        Use s{prepare("INSERT OR REPLACE INTO social_tokens (digest, identity_id, expires_ms) VALUES (?1, ?2, ?3)")};
        s->bind(1, digest).bind(2, identityId).bind(3, expiresMs).run();
    });
}

std::optional<std::string> SqliteStore::socialTokenIdentity(const std::string& digest, std::int64_t nowMs) {
    ReadLease r(*this);
    Use s{r.prepare("SELECT identity_id FROM social_tokens WHERE digest = ?1 AND expires_ms > ?2")};
    s->bind(1, digest).bind(2, nowMs);
    if (!s->step()) return std::nullopt;
    return s->text(0);
}

// ---- push, recovery, title data

void SqliteStore::addPush(const PushMessage& m) {
    return write([&] {
        Use s{prepare(
            "INSERT INTO pushes (sender_id, target_id, subject, message, created_ms) VALUES (?1, ?2, ?3, ?4, ?5)")};
        s->bind(1, m.senderId).bind(2, m.targetId).bind(3, m.subject).bind(4, m.message).bind(5, m.createdMs).run();
    });
}

std::vector<PushMessage> SqliteStore::takePushes(const std::string& targetId, std::size_t max) {
    return write([&]() -> std::vector<PushMessage> {
        Transaction tx(*this);
        std::vector<PushMessage> out;
        {
            Use s{prepare(
                "SELECT id, sender_id, target_id, subject, message, created_ms FROM pushes WHERE target_id = ?1 "
                "ORDER BY id LIMIT ?2")};
            s->bind(1, targetId).bind(2, static_cast<std::int64_t>(max));
            while (s->step()) out.push_back({s->integer(0), s->text(1), s->text(2), s->text(3), s->text(4), s->integer(5)});
        }
        for (const auto& m : out) {
            Use s{prepare("DELETE FROM pushes WHERE id = ?1")};
            s->bind(1, m.id).run();
        }
        tx.commit();
        return out;
    });
}

void SqliteStore::putRecoveryToken(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) {
    return write([&] {
        Use s{prepare("INSERT OR REPLACE INTO recovery_tokens (digest, player_id, expires_ms) VALUES (?1, ?2, ?3)")};
        s->bind(1, digest).bind(2, playerId).bind(3, expiresMs).run();
    });
}

std::optional<std::string> SqliteStore::takeRecoveryToken(const std::string& digest, std::int64_t nowMs) {
    return write([&]() -> std::optional<std::string> {
        Transaction tx(*this);
        std::optional<std::string> player;
        {
            Use s{prepare("SELECT player_id FROM recovery_tokens WHERE digest = ?1 AND expires_ms > ?2")};
            s->bind(1, digest).bind(2, nowMs);
            if (s->step()) player = s->text(0);
        }
        Use s{prepare("DELETE FROM recovery_tokens WHERE digest = ?1 OR expires_ms <= ?2")};
        s->bind(1, digest).bind(2, nowMs).run();
        s.s.reset();
        tx.commit();
        return player;
    });
}

std::optional<std::string> SqliteStore::keptReply(const std::string& playerId, const std::string& requestKey,
                                                  std::int64_t nowMs) {
    for (;;) {
        const std::uint64_t applies = applies_.load();
        std::optional<std::string> stored;
        {
            ReadLease r(*this);
            Use s{r.prepare("SELECT reply FROM kept_replies WHERE player_id = ?1 AND request_key = ?2 AND expires_ms > ?3")};
            s->bind(1, playerId).bind(2, requestKey).bind(3, nowMs);
            if (s->step()) stored = s->text(0);
        }
        if (!journal_ || stored) return stored;
        const auto changes = unappliedChanges(playerId, applies);
        if (!changes) continue;
        const auto it = changes->kept.find(requestKey);
        if (it == changes->kept.end() || it->second.expiresMs <= nowMs) return std::nullopt;
        return it->second.reply;
    }
}

bool SqliteStore::keepReply(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                            std::int64_t nowMs, std::int64_t expiresMs) {
    return write([&] {
        // The reply of a journaled change goes with it into the journal, in the same write.
        if (journal_ && !writeRecords_.empty() && writeRecords_.back().playerId == playerId)
            return journalReply(playerId, requestKey, reply, nowMs, expiresMs);
        return keepReplyRow(playerId, requestKey, reply, nowMs, expiresMs);
    });
}

// The player's expired replies go as a new one is kept; one already kept under the key stays.
bool SqliteStore::keepReplyRow(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                               std::int64_t nowMs, std::int64_t expiresMs) {
    {
        Use s{prepare("DELETE FROM kept_replies WHERE player_id = ?1 AND expires_ms <= ?2")};
        s->bind(1, playerId).bind(2, nowMs).run();
    }
    Use s{prepare("INSERT OR IGNORE INTO kept_replies (player_id, request_key, reply, expires_ms) "
                  "VALUES (?1, ?2, ?3, ?4)")};
    s->bind(1, playerId).bind(2, requestKey).bind(3, reply).bind(4, expiresMs).run();
    return sqlite3_changes(db_) > 0;
}

// One write of its own: the store calls inside run on the writer within its savepoint.
void SqliteStore::atomically(const std::function<void()>& change) {
    write([&] { change(); });
}

std::optional<std::string> SqliteStore::titleData(const std::string& key) {
    ReadLease r(*this);
    Use s{r.prepare("SELECT value FROM title_data WHERE key = ?1")};
    s->bind(1, key);
    if (!s->step()) return std::nullopt;
    return s->text(0);
}

void SqliteStore::setTitleData(const std::string& key, const std::string& value) {
    return write([&] {
        Use s{prepare("INSERT OR REPLACE INTO title_data (key, value) VALUES (?1, ?2)")};
        s->bind(1, key).bind(2, value).run();
    });
}

// ---- the data journal

void SqliteStore::mergeChanges(PlayerChanges& into, PlayerChanges&& from) {
    for (auto& [key, entry] : from.entries) into.entries.insert_or_assign(key, std::move(entry));
    for (auto& [key, kept] : from.kept) into.kept.insert_or_assign(key, std::move(kept));
    if (from.bytes) into.bytes = from.bytes;
    into.lastMs = std::max(into.lastMs, from.lastMs);
}

// The newest change of the entry not in the database yet, looked up from the write being run
// down to the journal; nullptr when the database holds the entry as it is.
const std::optional<DataEntry>* SqliteStore::changedEntry(const std::string& playerId, const std::string& key) const {
    for (const ChangesByPlayer* level : {&writeChanges_, &batchChanges_, &journaled_}) {
        const auto p = level->find(playerId);
        if (p == level->end()) continue;
        if (const auto e = p->second.entries.find(key); e != p->second.entries.end()) return &e->second;
    }
    return nullptr;
}

std::int64_t SqliteStore::dataBytesNow(const std::string& playerId) {
    for (const ChangesByPlayer* level : {&writeChanges_, &batchChanges_, &journaled_})
        if (const auto p = level->find(playerId); p != level->end() && p->second.bytes) return *p->second.bytes;
    Use s{prepare("SELECT bytes FROM player_data_size WHERE player_id = ?1")};
    s->bind(1, playerId);
    return s->step() ? s->integer(0) : 0;
}

// On the writer, inside a write: checks the size bound as the database would after the
// change, and takes the change into the write's journal record.
DataUpdateResult SqliteStore::journalUpdate(const std::string& playerId, const DataUpdate& update) {
    std::int64_t bytes = dataBytesNow(playerId);
    PlayerChanges change;
    auto current = [&](const std::string& key) -> std::int64_t {
        if (const auto e = change.entries.find(key); e != change.entries.end())
            return e->second ? static_cast<std::int64_t>(entryBytes(key, e->second->value)) : 0;
        if (const auto* e = changedEntry(playerId, key)) return *e ? static_cast<std::int64_t>(entryBytes(key, (*e)->value)) : 0;
        Use s{prepare("SELECT length(CAST(value AS BLOB)) FROM player_data WHERE player_id = ?1 AND key = ?2")};
        s->bind(1, playerId).bind(2, key);
        return s->step() ? static_cast<std::int64_t>(key.size()) + s->integer(0) : 0;
    };
    for (const auto& key : update.remove) {
        bytes -= current(key);
        change.entries.insert_or_assign(key, std::nullopt);
    }
    for (const auto& [key, value] : update.set) {
        bytes += static_cast<std::int64_t>(entryBytes(key, value)) - current(key);
        change.entries.insert_or_assign(key, DataEntry{key, value, update.nowMs, update.permission});
    }
    if (bytes > static_cast<std::int64_t>(update.maxTotalBytes)) return DataUpdateResult::TooLarge;
    change.bytes = bytes;
    change.lastMs = update.nowMs;
    mergeChanges(writeChanges_[playerId], std::move(change));
    DataChange record{playerId, update, std::nullopt};
    record.update.maxTotalBytes = 0;
    writeRecords_.push_back(std::move(record));
    return DataUpdateResult::Ok;
}

// Kept once, as the database keeps it: a reply already kept under the key stays.
bool SqliteStore::journalReply(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                               std::int64_t nowMs, std::int64_t expiresMs) {
    for (const ChangesByPlayer* level : {&writeChanges_, &batchChanges_, &journaled_}) {
        const auto p = level->find(playerId);
        if (p == level->end()) continue;
        if (const auto k = p->second.kept.find(requestKey); k != p->second.kept.end() && k->second.expiresMs > nowMs)
            return false;
    }
    {
        Use s{prepare("SELECT 1 FROM kept_replies WHERE player_id = ?1 AND request_key = ?2 AND expires_ms > ?3")};
        s->bind(1, playerId).bind(2, requestKey).bind(3, nowMs);
        if (s->step()) return false;
    }
    KeptReplyRecord kept{requestKey, reply, expiresMs};
    writeChanges_[playerId].kept.insert_or_assign(requestKey, kept);
    writeRecords_.back().kept = std::move(kept);
    return true;
}

void SqliteStore::keepWriteChanges() {
    for (auto& [player, changes] : writeChanges_) mergeChanges(batchChanges_[player], std::move(changes));
    for (auto& record : writeRecords_) batchRecords_.push_back(std::move(record));
    writeChanges_.clear();
    writeRecords_.clear();
}

void SqliteStore::dropBatchChanges() {
    writeChanges_.clear();
    writeRecords_.clear();
    batchChanges_.clear();
    batchRecords_.clear();
}

// Nothing journaled is read or acknowledged before it is synced.
void SqliteStore::journalBatch(const std::vector<PendingWrite*>& journaled) {
    std::vector<const DataChange*> records;
    records.reserve(batchRecords_.size());
    for (const auto& r : batchRecords_) records.push_back(&r);
    try {
        journal_->append(records);
        std::lock_guard lock(journaledMutex_);
        if (journaled_.empty()) firstJournaled_ = std::chrono::steady_clock::now();
        for (auto& [player, changes] : batchChanges_) mergeChanges(journaled_[player], std::move(changes));
    } catch (...) {
        for (PendingWrite* w : journaled) w->error = std::current_exception();
    }
    dropBatchChanges();
}

bool SqliteStore::journalDue() const {
    if (journaled_.empty()) return false;
    return journal_->roundBytes() >= journalApplyBytes_ || std::chrono::steady_clock::now() - firstJournaled_ >= kJournalAge;
}

std::optional<SqliteStore::PlayerChanges> SqliteStore::unappliedChanges(const std::string& playerId,
                                                                        std::uint64_t applies) {
    const bool writer = batchThread_.load() == std::this_thread::get_id();
    std::optional<PlayerChanges> out;
    {
        std::lock_guard lock(journaledMutex_);
        if (applies_.load() != applies) return std::nullopt;
        out.emplace();
        if (const auto p = journaled_.find(playerId); p != journaled_.end()) *out = p->second;
    }
    // Inside a write, the writes of its batch before it are seen as well.
    if (writer)
        for (ChangesByPlayer* level : {&batchChanges_, &writeChanges_})
            if (const auto p = level->find(playerId); p != level->end()) {
                PlayerChanges copy = p->second;
                mergeChanges(*out, std::move(copy));
            }
    return out;
}

void SqliteStore::applyJournal() {
    std::lock_guard lock(mutex_);
    if (journaled_.empty()) {
        journal_->startRound();
        return;
    }
    const auto previous = batchThread_.load();
    batchThread_ = std::this_thread::get_id();
    struct Restore {
        std::atomic<std::thread::id>& at;
        std::thread::id was;
        ~Restore() { at = was; }
    } restore{batchThread_, previous};
    Transaction tx(*this);
    for (const auto& [player, changes] : journaled_) {
        for (const auto& [key, entry] : changes.entries) {
            if (entry)
                putEntry(player, key, entry->value, entry->updatedMs, entry->permission);
            else
                removeEntry(player, key);
        }
        for (const auto& [key, kept] : changes.kept) keepReplyRow(player, key, kept.reply, changes.lastMs, kept.expiresMs);
    }
    tx.commit();
    {
        // Readers that began before this see the changes in memory or read again.
        std::lock_guard guard(journaledMutex_);
        journaled_.clear();
        applies_.fetch_add(1);
    }
    journal_->startRound();
}

}  // namespace backend
