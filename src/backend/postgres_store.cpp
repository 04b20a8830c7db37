/*
 * Keeps accounts, sessions, balances, statistics, social links and tokens in PostgreSQL through
 * prepared statements. A store method hands a callback to the pool, which leases a connection,
 * runs the callback in a transaction and turns database errors into a retry or a ServiceError.
 * Callbacks that need several statements to hold together commit through commitOwn(); a single
 * statement takes effect by itself. atomically() registers its transaction in a thread-local, and
 * store calls on that thread then join it instead of leasing a connection. The constructor brings
 * the schema up to date before other calls can run.
 */
#include "backend/postgres_store.hpp"

#include <pqxx/pqxx>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "backend/errors.hpp"
#include "backend/text_checks.hpp"

namespace backend {
namespace {

// Turns a database exception into the ServiceError that callers of the store see, with `what`
// naming the stage that failed. It never returns, so a function with a result can end in it, as
// conflictFrom() does.
[[noreturn]] void unavailable(const std::string& what, const std::exception& e) {
    // The first line only: PostgreSQL's detail lines can quote the values of a row.
    std::string msg = e.what();
    // Without a line break find() answers npos, and substr() then keeps the whole message.
    msg = msg.substr(0, msg.find('\n'));
    throw ServiceError(ErrorCode::ServiceUnavailable, "storage " + what + ": " + msg);
}

// Each step brings the schema from the version before it to its own; a database is at the
// version of the last step it has had. Steps only ever get appended.
const char* const kSchemaSteps[] = {
    R"SQL(
CREATE TABLE players (
  id TEXT COLLATE "C" PRIMARY KEY,
  created_ms BIGINT NOT NULL,
  device_id TEXT CONSTRAINT players_device_id_key UNIQUE,
  email TEXT,
  email_fold TEXT CONSTRAINT players_email_fold_key UNIQUE,
  password_hash TEXT,
  display_name TEXT,
  name_fold TEXT CONSTRAINT players_name_fold_key UNIQUE,
  avatar_url TEXT NOT NULL DEFAULT '',
  social_id TEXT CONSTRAINT players_social_id_key UNIQUE,
  country_code TEXT NOT NULL DEFAULT ''
);
CREATE TABLE sessions (digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms BIGINT NOT NULL);
CREATE INDEX sessions_player ON sessions (player_id);
CREATE INDEX sessions_expires ON sessions (expires_ms);
CREATE TABLE sign_in_failures (scope TEXT NOT NULL, at_ms BIGINT NOT NULL);
CREATE INDEX sign_in_failures_scope ON sign_in_failures (scope, at_ms);
CREATE INDEX sign_in_failures_at ON sign_in_failures (at_ms);
CREATE TABLE player_data (
  player_id TEXT COLLATE "C" NOT NULL, key TEXT COLLATE "C" NOT NULL, value TEXT NOT NULL,
  updated_ms BIGINT NOT NULL, public BOOLEAN NOT NULL, PRIMARY KEY (player_id, key)
);
-- The bytes of each player's keys and values, kept by a trigger so the size bound of an
-- update reads one row; the row lock also orders concurrent updates of one player.
CREATE TABLE player_data_size (player_id TEXT PRIMARY KEY, bytes BIGINT NOT NULL);
CREATE FUNCTION player_data_size_track() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    UPDATE player_data_size SET bytes = bytes - octet_length(OLD.key) - octet_length(OLD.value)
      WHERE player_id = OLD.player_id;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO player_data_size (player_id, bytes) VALUES (NEW.player_id, octet_length(NEW.key) + octet_length(NEW.value))
      ON CONFLICT (player_id) DO UPDATE SET bytes = player_data_size.bytes + EXCLUDED.bytes;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER player_data_size_track AFTER INSERT OR UPDATE OR DELETE ON player_data
  FOR EACH ROW EXECUTE FUNCTION player_data_size_track();
CREATE TABLE currencies (
  player_id TEXT NOT NULL, code TEXT NOT NULL, balance BIGINT NOT NULL, PRIMARY KEY (player_id, code)
);
CREATE TABLE statistics (
  player_id TEXT COLLATE "C" NOT NULL, name TEXT COLLATE "C" NOT NULL, value BIGINT NOT NULL,
  updated_ms BIGINT NOT NULL, PRIMARY KEY (player_id, name)
);
CREATE INDEX statistics_rank ON statistics (name, value DESC, player_id);
CREATE TABLE identities (
  id TEXT PRIMARY KEY, key_digest TEXT UNIQUE, first_name TEXT NOT NULL, last_name TEXT NOT NULL,
  email TEXT NOT NULL, picture_url TEXT NOT NULL
);
CREATE TABLE friendships (a TEXT COLLATE "C" NOT NULL, b TEXT COLLATE "C" NOT NULL, PRIMARY KEY (a, b));
CREATE TABLE social_tokens (digest TEXT PRIMARY KEY, identity_id TEXT NOT NULL, expires_ms BIGINT NOT NULL);
CREATE TABLE pushes (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, sender_id TEXT NOT NULL, target_id TEXT NOT NULL,
  subject TEXT NOT NULL, message TEXT NOT NULL, created_ms BIGINT NOT NULL
);
CREATE INDEX pushes_target ON pushes (target_id, id);
CREATE TABLE outbox (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, to_addr TEXT NOT NULL, from_addr TEXT NOT NULL,
  subject TEXT NOT NULL, body TEXT NOT NULL, created_ms BIGINT NOT NULL
);
CREATE TABLE recovery_tokens (digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms BIGINT NOT NULL);
CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)SQL",
    // How many players hold each value of a board, and each range of 65536 values, kept by a
    // trigger: a rank then sums a few counts instead of counting every better row.
    R"SQL(
CREATE TABLE statistic_values (
  name TEXT COLLATE "C" NOT NULL, value BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (name, value)
);
CREATE TABLE statistic_ranges (
  name TEXT COLLATE "C" NOT NULL, range BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (name, range)
);
CREATE FUNCTION statistic_count_add(board TEXT, v BIGINT, delta BIGINT) RETURNS void LANGUAGE sql AS $$
  INSERT INTO statistic_ranges (name, range, n) VALUES (board, v >> 16, delta)
    ON CONFLICT (name, range) DO UPDATE SET n = statistic_ranges.n + EXCLUDED.n;
  INSERT INTO statistic_values (name, value, n) VALUES (board, v, delta)
    ON CONFLICT (name, value) DO UPDATE SET n = statistic_values.n + EXCLUDED.n;
$$;
CREATE FUNCTION statistic_counts_track() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND OLD.name = NEW.name AND OLD.value = NEW.value THEN RETURN NULL; END IF;
  -- The lower value first, so that two moves between the same counts lock them in one order.
  IF TG_OP = 'UPDATE' AND (NEW.name, NEW.value) < (OLD.name, OLD.value) THEN
    PERFORM statistic_count_add(NEW.name, NEW.value, 1);
    PERFORM statistic_count_add(OLD.name, OLD.value, -1);
    RETURN NULL;
  END IF;
  IF TG_OP IN ('DELETE', 'UPDATE') THEN PERFORM statistic_count_add(OLD.name, OLD.value, -1); END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN PERFORM statistic_count_add(NEW.name, NEW.value, 1); END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER statistic_counts_track AFTER INSERT OR UPDATE OR DELETE ON statistics
  FOR EACH ROW EXECUTE FUNCTION statistic_counts_track();
INSERT INTO statistic_values (name, value, n) SELECT name, value, count(*) FROM statistics GROUP BY name, value;
INSERT INTO statistic_ranges (name, range, n) SELECT name, value >> 16, count(*) FROM statistics GROUP BY 1, 2;
)SQL",
    // A move inside its range leaves the range's count alone, so the players of a board
    // whose values share one range do not all queue for that one row.
    R"SQL(
CREATE OR REPLACE FUNCTION statistic_counts_track() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND OLD.name = NEW.name AND OLD.value = NEW.value THEN RETURN NULL; END IF;
  IF TG_OP = 'UPDATE' AND OLD.name = NEW.name AND OLD.value >> 16 = NEW.value >> 16 THEN
    INSERT INTO statistic_values (name, value, n)
      SELECT * FROM (VALUES (NEW.name, OLD.value, -1::BIGINT), (NEW.name, NEW.value, 1::BIGINT)) AS m (name, value, n)
      ORDER BY value
      ON CONFLICT (name, value) DO UPDATE SET n = statistic_values.n + EXCLUDED.n;
    RETURN NULL;
  END IF;
  -- The lower value first, so that two moves between the same counts lock them in one order.
  IF TG_OP = 'UPDATE' AND (NEW.name, NEW.value) < (OLD.name, OLD.value) THEN
    PERFORM statistic_count_add(NEW.name, NEW.value, 1);
    PERFORM statistic_count_add(OLD.name, OLD.value, -1);
    RETURN NULL;
  END IF;
  IF TG_OP IN ('DELETE', 'UPDATE') THEN PERFORM statistic_count_add(OLD.name, OLD.value, -1); END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN PERFORM statistic_count_add(NEW.name, NEW.value, 1); END IF;
  RETURN NULL;
END $$;
)SQL",
    // Mail waits in the service's memory: it carries recovery codes, kept here only as digests.
    "DROP TABLE IF EXISTS outbox",
    // Positions come from the servers' memory, so the counts and the rank index go. Each row
    // names the transaction that last wrote it: a server reads only what changed since the
    // oldest transaction still running at its last look.
    R"SQL(
DROP TRIGGER statistic_counts_track ON statistics;
DROP FUNCTION statistic_counts_track();
DROP FUNCTION statistic_count_add(TEXT, BIGINT, BIGINT);
DROP TABLE statistic_values, statistic_ranges;
DROP INDEX statistics_rank;
ALTER TABLE statistics ADD COLUMN written_by xid8 NOT NULL DEFAULT '0';
CREATE FUNCTION statistic_written_by() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.written_by := pg_current_xact_id();
  RETURN NEW;
END $$;
CREATE TRIGGER statistic_written_by BEFORE INSERT OR UPDATE ON statistics
  FOR EACH ROW EXECUTE FUNCTION statistic_written_by();
CREATE INDEX statistics_changes ON statistics (name, written_by);
)SQL",
    // Each currency of a purchase receipt is credited once.
    R"SQL(
CREATE TABLE IF NOT EXISTS credited_receipts (
  receipt_id TEXT COLLATE "C" NOT NULL, code TEXT COLLATE "C" NOT NULL, player_id TEXT COLLATE "C" NOT NULL,
  amount BIGINT NOT NULL, credited_ms BIGINT NOT NULL, PRIMARY KEY (receipt_id, code)
);
)SQL",
    // Replies to changes, by the client's request key, so a change sent again to any of the
    // servers is not made twice.
    R"SQL(
CREATE TABLE IF NOT EXISTS kept_replies (
  player_id TEXT COLLATE "C" NOT NULL, request_key TEXT COLLATE "C" NOT NULL, reply TEXT NOT NULL,
  expires_ms BIGINT NOT NULL, PRIMARY KEY (player_id, request_key)
);
)SQL",
};
// Derived from the array, so appending a step raises the version by itself: the seven steps here
// make it 7.
constexpr int kSchemaVersion = static_cast<int>(std::size(kSchemaSteps));

// readPlayer() reads these by position, so a change of order has to be made in both places.
// COALESCE turns NULL into an empty string, so a PlayerRecord does not tell a missing email from
// an empty one.
#define PLAYER_COLUMNS                                                                                      \
    "id, created_ms, COALESCE(display_name, ''), avatar_url, COALESCE(email, ''), COALESCE(password_hash, ''), " \
    "COALESCE(social_id, ''), country_code"
#define IDENTITY_COLUMNS "id, COALESCE(key_digest, ''), first_name, last_name, email, picture_url"

// Every statement the store runs, prepared on each connection as it opens.
const std::pair<const char*, const char*> kStatements[] = {
    {"player_insert",
     "INSERT INTO players (id, created_ms, device_id, email, email_fold, password_hash, display_name, name_fold, "
     "social_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)"},
    {"currency_insert", "INSERT INTO currencies (player_id, code, balance) VALUES ($1, $2, $3)"},
    {"player_by_id", "SELECT " PLAYER_COLUMNS " FROM players WHERE id = $1"},
    {"player_by_device", "SELECT " PLAYER_COLUMNS " FROM players WHERE device_id = $1"},
    {"player_by_email", "SELECT " PLAYER_COLUMNS " FROM players WHERE email_fold = $1"},
    {"player_by_social", "SELECT " PLAYER_COLUMNS " FROM players WHERE social_id = $1"},
    {"players_by_ids", "SELECT " PLAYER_COLUMNS " FROM players WHERE id = ANY($1::text[])"},
    {"players_by_socials", "SELECT " PLAYER_COLUMNS " FROM players WHERE social_id = ANY($1::text[])"},
    {"player_set_name", "UPDATE players SET display_name = $2, name_fold = $3 WHERE id = $1"},
    {"player_set_avatar", "UPDATE players SET avatar_url = $2 WHERE id = $1"},
    {"player_set_password", "UPDATE players SET password_hash = $2 WHERE id = $1"},
    {"player_add_email",
     "UPDATE players SET email = $2, email_fold = $3, password_hash = $4, display_name = $5, name_fold = $6 "
     "WHERE id = $1 AND email_fold IS NULL"},
    {"player_set_country", "UPDATE players SET country_code = $2 WHERE id = $1"},
    {"social_holder", "SELECT id FROM players WHERE social_id = $1 FOR UPDATE"},
    {"social_clear", "UPDATE players SET social_id = NULL WHERE id = $1"},
    {"social_set", "UPDATE players SET social_id = $2 WHERE id = $1"},

    {"session_put",
     "INSERT INTO sessions (digest, player_id, expires_ms) VALUES ($1, $2, $3) ON CONFLICT (digest) DO UPDATE "
     "SET player_id = EXCLUDED.player_id, expires_ms = EXCLUDED.expires_ms"},
    {"session_player", "SELECT player_id FROM sessions WHERE digest = $1 AND expires_ms > $2"},
    {"sessions_drop_player", "DELETE FROM sessions WHERE player_id = $1"},
    {"sessions_drop_expired", "DELETE FROM sessions WHERE expires_ms <= $1"},

    {"failures_forget", "DELETE FROM sign_in_failures WHERE at_ms <= $1"},
    {"failure_add", "INSERT INTO sign_in_failures (scope, at_ms) VALUES ($1, $2)"},
    {"failures_after", "SELECT at_ms FROM sign_in_failures WHERE scope = $1 AND at_ms > $2 ORDER BY at_ms"},
    {"failures_clear", "DELETE FROM sign_in_failures WHERE scope = $1"},

    {"data_all", "SELECT key, value, updated_ms, public FROM player_data WHERE player_id = $1 ORDER BY key"},
    {"data_keys",
     "SELECT key, value, updated_ms, public FROM player_data WHERE player_id = $1 AND key = ANY($2::text[]) "
     "ORDER BY key"},
    // The left join answers one row of NULLs for a live session without data, none for a dead one.
    {"session_data_all",
     "SELECT s.player_id, d.key, d.value, d.updated_ms, d.public FROM sessions s "
     "LEFT JOIN player_data d ON d.player_id = s.player_id WHERE s.digest = $1 AND s.expires_ms > $2 "
     "ORDER BY d.key"},
    {"session_data_keys",
     "SELECT s.player_id, d.key, d.value, d.updated_ms, d.public FROM sessions s "
     "LEFT JOIN player_data d ON d.player_id = s.player_id AND d.key = ANY($3::text[]) "
     "WHERE s.digest = $1 AND s.expires_ms > $2 ORDER BY d.key"},
    {"data_remove", "DELETE FROM player_data WHERE player_id = $1 AND key = $2"},
    {"data_set",
     "INSERT INTO player_data (player_id, key, value, updated_ms, public) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT (player_id, key) DO UPDATE SET value = EXCLUDED.value, updated_ms = EXCLUDED.updated_ms, "
     "public = EXCLUDED.public"},
    {"data_size", "SELECT bytes FROM player_data_size WHERE player_id = $1"},

    {"balances", "SELECT code, balance FROM currencies WHERE player_id = $1"},
    {"balance_open", "INSERT INTO currencies (player_id, code, balance) VALUES ($1, $2, 0) ON CONFLICT DO NOTHING"},
    // The bound is checked on the row as it is after any concurrent change has committed.
    {"receipt_credited",
     "INSERT INTO credited_receipts (receipt_id, code, player_id, amount, credited_ms) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT DO NOTHING RETURNING receipt_id"},
    {"balance_change",
     "UPDATE currencies SET balance = balance + $3 WHERE player_id = $1 AND code = $2 "
     "AND balance + $3 BETWEEN $4 AND $5 RETURNING balance"},

    {"stat_last",
     "INSERT INTO statistics (player_id, name, value, updated_ms) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (player_id, name) DO UPDATE SET value = EXCLUDED.value, updated_ms = EXCLUDED.updated_ms "
     "RETURNING value"},
    // One statement, so two servers adding to one statistic never lose either sum.
    {"stat_sum",
     "INSERT INTO statistics (player_id, name, value, updated_ms) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (player_id, name) DO UPDATE SET value = statistics.value + EXCLUDED.value, "
     "updated_ms = EXCLUDED.updated_ms "
     "WHERE statistics.value + EXCLUDED.value BETWEEN -2147483648 AND 2147483647 RETURNING value"},
    {"stats_of", "SELECT name, value FROM statistics WHERE player_id = $1 ORDER BY name"},
    {"stats_of_players",
     "SELECT player_id, name, value FROM statistics WHERE player_id = ANY($1::text[]) ORDER BY player_id, name"},
    // The oldest transaction still running comes first, from the snapshot the rows are read
    // in: every write this read misses belongs to a transaction at or after it.
    {"board_changes",
     "SELECT pg_snapshot_xmin(pg_current_snapshot())::text, NULL, NULL "
     "UNION ALL SELECT NULL, player_id, value FROM statistics WHERE name = $1 AND written_by >= $2::xid8"},
    // One step down the index per name, instead of reading every row.
    {"board_names",
     "WITH RECURSIVE n AS (SELECT min(name) AS name FROM statistics UNION ALL "
     "SELECT (SELECT min(name) FROM statistics WHERE name > n.name) FROM n WHERE n.name IS NOT NULL) "
     "SELECT name FROM n WHERE name IS NOT NULL"},
    {"board_among", "SELECT player_id, value FROM statistics WHERE name = $1 AND player_id = ANY($2::text[])"},

    {"identity_insert",
     "INSERT INTO identities (id, key_digest, first_name, last_name, email, picture_url) "
     "VALUES ($1, $2, $3, $4, $5, $6)"},
    {"identity_by_id", "SELECT " IDENTITY_COLUMNS " FROM identities WHERE id = $1"},
    {"identity_by_key", "SELECT " IDENTITY_COLUMNS " FROM identities WHERE key_digest = $1"},
    {"identity_update",
     "UPDATE identities SET first_name = $2, last_name = $3, email = $4, picture_url = $5 WHERE id = $1"},
    {"friend_add", "INSERT INTO friendships (a, b) VALUES ($1, $2), ($2, $1) ON CONFLICT DO NOTHING"},
    {"friends_of", "SELECT b FROM friendships WHERE a = $1 ORDER BY b"},
    {"token_put",
     "INSERT INTO social_tokens (digest, identity_id, expires_ms) VALUES ($1, $2, $3) ON CONFLICT (digest) "
     "DO UPDATE SET identity_id = EXCLUDED.identity_id, expires_ms = EXCLUDED.expires_ms"},
    {"token_identity", "SELECT identity_id FROM social_tokens WHERE digest = $1 AND expires_ms > $2"},

    {"push_add",
     "INSERT INTO pushes (sender_id, target_id, subject, message, created_ms) VALUES ($1, $2, $3, $4, $5)"},
    // Rows another server is taking are skipped, so each message is answered once.
    {"push_take",
     "DELETE FROM pushes WHERE id IN (SELECT id FROM pushes WHERE target_id = $1 ORDER BY id LIMIT $2 "
     "FOR UPDATE SKIP LOCKED) RETURNING id, sender_id, target_id, subject, message, created_ms"},
    {"recovery_put",
     "INSERT INTO recovery_tokens (digest, player_id, expires_ms) VALUES ($1, $2, $3) ON CONFLICT (digest) "
     "DO UPDATE SET player_id = EXCLUDED.player_id, expires_ms = EXCLUDED.expires_ms"},
    {"recovery_take", "DELETE FROM recovery_tokens WHERE digest = $1 RETURNING player_id, expires_ms"},
    {"recovery_expire", "DELETE FROM recovery_tokens WHERE expires_ms <= $1"},
    {"reply_get", "SELECT reply FROM kept_replies WHERE player_id = $1 AND request_key = $2 AND expires_ms > $3"},
    {"replies_expire", "DELETE FROM kept_replies WHERE player_id = $1 AND expires_ms <= $2"},
    {"reply_keep",
     "INSERT INTO kept_replies (player_id, request_key, reply, expires_ms) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (player_id, request_key) DO NOTHING"},
    {"title_get", "SELECT value FROM title_data WHERE key = $1"},
    {"title_set",
     "INSERT INTO title_data (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value"},
};

#undef PLAYER_COLUMNS
#undef IDENTITY_COLUMNS

// NULL for an absent value.
const char* orNull(const std::optional<std::string>& v) { return v ? v->c_str() : nullptr; }

// Copies by length, not up to a terminator, and gives an empty string for NULL; a caller that must
// tell the two apart tests is_null() itself, as sessionData() does.
std::string text(const pqxx::field& f) { return f.is_null() ? std::string() : std::string(f.c_str(), f.size()); }
// The view points into the result's own memory and is good only while a pqxx::result holding that
// row is alive.
std::string_view textView(const pqxx::field& f) {
    return f.is_null() ? std::string_view() : std::string_view(f.c_str(), f.size());
}

// A text[] literal, so a list of any length is one bound parameter.
std::string textArray(const std::vector<std::string>& items) {
    // Items a and b"c become {"a","b\"c"}. An empty list becomes {}, which = ANY matches with no
    // row, so asking for no ids finds nothing instead of failing.
    std::string out = "{";
    for (const auto& item : items) {
        if (out.size() > 1) out += ',';
        // Quoted whatever the item holds: a bare comma or brace would break the list, an empty
        // item would be malformed, and the bare word NULL would be read as a null.
        out += '"';
        for (char c : item) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

PlayerRecord readPlayer(const pqxx::row& r) {
    PlayerRecord p;
    p.id = text(r[0]);
    p.createdMs = r[1].as<std::int64_t>();
    p.displayName = text(r[2]);
    p.avatarUrl = text(r[3]);
    p.email = text(r[4]);
    p.passwordHash = text(r[5]);
    p.socialId = text(r[6]);
    p.countryCode = text(r[7]);
    return p;
}

// Fills the struct by position, so IDENTITY_COLUMNS and the members of SocialIdentity have to keep
// the same order.
SocialIdentity readIdentity(const pqxx::row& r) {
    return SocialIdentity{text(r[0]), text(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5])};
}

// Expects a player id and a value per row. The column is a BIGINT, but updateStatistic() takes
// 32-bit values and refuses a sum outside that range, so the narrowing loses nothing.
std::vector<StatRow> statRows(const pqxx::result& result) {
    std::vector<StatRow> out;
    out.reserve(result.size());
    for (const auto& r : result) out.push_back({text(r[0]), static_cast<std::int32_t>(r[1].as<std::int64_t>())});
    return out;
}

// The unique constraint a violation names, as the store's conflict.
Conflict conflictFrom(const pqxx::unique_violation& e) {
    // The names looked for are those the schema gives its constraints; rename one there and it is
    // no longer recognised here. The quotes are part of the search, so a longer name that contains
    // another cannot match. A message with "players_name_fold_key" in it, for example, becomes
    // Conflict::DisplayName.
    const std::string_view msg = e.what();
    if (msg.find("\"players_pkey\"") != std::string_view::npos) return Conflict::PlayerId;
    if (msg.find("\"players_device_id_key\"") != std::string_view::npos) return Conflict::Device;
    if (msg.find("\"players_email_fold_key\"") != std::string_view::npos) return Conflict::Email;
    if (msg.find("\"players_name_fold_key\"") != std::string_view::npos) return Conflict::DisplayName;
    if (msg.find("\"players_social_id_key\"") != std::string_view::npos) return Conflict::Social;
    unavailable("constraint", e);
}

}  // namespace

namespace {

// The transaction of an atomically() call running on this thread, and the pool it belongs to.
struct OuterTransaction {
    // Only compared with a pool's address, never followed. It keeps a second store used inside the
    // change from sending its statements to this store's transaction.
    const void* pool = nullptr;
    pqxx::transaction_base* tx = nullptr;
};
thread_local OuterTransaction t_outer;

// A transaction of the store's own commits when its work is done; one inside atomically()
// commits with the outer transaction instead.
void commitOwn(pqxx::transaction_base& tx) {
    // If tx is the one atomically() registered, a commit here would make half of the change
    // permanent and close the transaction to the statements still to come.
    if (t_outer.tx != &tx) tx.commit();
}

}  // namespace

// Open connections, each with every statement prepared, handed to one call at a time.
class PostgresStore::Pool {
public:
    // A maximum of 0 is raised to 1, since acquire() would otherwise wait for a slot that can
    // never come free. No connection is opened yet.
    Pool(std::string connection, std::size_t max) : connection_(std::move(connection)), max_(std::max<std::size_t>(max, 1)) {}

    // Runs f in a transaction of kind Tx (pqxx::work, or pqxx::nontransaction for one
    // statement) and answers what f answers; f commits when it means to. A conflict with a
    // concurrent transaction runs f again; so does a connection lost before a transaction's
    // commit. A lost single statement may have been applied, so it is not sent again.
    template <class Tx, class F>
    auto run(F&& f) {
        // Inside atomically(): the outer transaction takes the statements, and its own run
        // retries or refuses the whole change.
        if (t_outer.pool == this) return f(*t_outer.tx);
        // Each attempt leases anew, so a broken connection is replaced on the next round. f runs
        // from its start every time, so a failed attempt must not leave effects outside the
        // database. A failure to connect is thrown outside the try and goes to the caller without
        // another attempt.
        for (int attempt = 1;; ++attempt) {
            Lease lease(*this);
            try {
                // Declared inside the try, so that an uncommitted pqxx::work is rolled back before
                // a handler runs and before the lease returns the connection.
                Tx tx(lease.connection());
                return f(tx);
            } catch (const pqxx::in_doubt_error& e) {
                // The connection went during the commit itself, so it is unknown whether the
                // change was made. Running f again could apply it twice.
                lease.broken = true;
                unavailable("commit", e);
            } catch (const pqxx::broken_connection& e) {
                lease.broken = true;
                // A pqxx::work that never reached its commit left nothing behind and gets another
                // try. attempt counts failures of either kind, so a connection lost on attempt 2,
                // after a deadlock on attempt 1, is given up.
                if (!std::is_same_v<Tx, pqxx::work> || attempt >= 2) unavailable("connection", e);
            } catch (const pqxx::transaction_rollback& e) {
                // Serialization failures and deadlocks: nothing of f stayed.
                if (attempt >= 5) unavailable("transaction", e);
            } catch (const pqxx::sql_error& e) {
                // The server refused the statement but the connection still works, so it is not
                // marked broken. This handler has to follow the one for transaction_rollback,
                // which derives from sql_error.
                unavailable("statement", e);
            } catch (const pqxx::failure& e) {
                lease.broken = true;
                unavailable("connection", e);
            }
        }
    }

    // Several statements that stand or fall together.
    template <class F>
    auto transaction(F&& f) {
        // f must end its successful path with commitOwn(): returning without it rolls the work
        // back, which is how updateData() and changeBalance() refuse a change.
        return run<pqxx::work>(std::forward<F>(f));
    }
    // One statement, which is a transaction of its own: one round trip instead of three.
    template <class F>
    auto single(F&& f) {
        // Statements take effect as they run, so callbacks given here do not commit, and two
        // writes in one callback would not stand or fall together. Within atomically() they belong
        // to the outer transaction instead.
        return run<pqxx::nontransaction>(std::forward<F>(f));
    }

private:
    // Holds one connection for one attempt and gives it back on any way out, exceptions included.
    // If acquire() throws, the destructor does not run, so acquire() has to undo its own count.
    struct Lease {
        explicit Lease(Pool& p) : pool(p), conn(p.acquire()) {}
        ~Lease() { pool.release(std::move(conn), broken); }
        pqxx::connection& connection() { return *conn; }
        Pool& pool;
        std::unique_ptr<pqxx::connection> conn;
        bool broken = false;
    };

    std::unique_ptr<pqxx::connection> acquire() {
        std::unique_lock lock(mutex_);
        // Either a connection came back or there is a slot below the maximum. With max_ at 2 and
        // both connections out, a third call waits here until one is released.
        available_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        // The slot is taken before the lock is let go, so that threads arriving while this one
        // connects count it and cannot go past max_. Connecting under the lock would stall calls
        // that only want to take or return an idle connection.
        ++open_;
        lock.unlock();
        try {
            return connect();
        } catch (...) {
            // Gives the reserved slot back; otherwise each failed connect would shrink the pool
            // for good, until calls waited for ever. The waiter woken here may then try to connect
            // itself.
            lock.lock();
            --open_;
            available_.notify_one();
            throw;
        }
    }

    void release(std::unique_ptr<pqxx::connection> c, bool broken) {
        std::lock_guard lock(mutex_);
        // A discarded connection frees its slot for a new one. One that is put back leaves open_
        // as it is, since idle connections count too.
        if (broken || !c || !c->is_open())
            --open_;
        else
            idle_.push_back(std::move(c));
        available_.notify_one();
    }

    std::unique_ptr<pqxx::connection> connect() {
        std::unique_ptr<pqxx::connection> c;
        try {
            c = std::make_unique<pqxx::connection>(connection_);
            // Makes the server send and expect UTF-8 whatever the database's own encoding, so the
            // bytes text() copies are UTF-8.
            c->set_client_encoding("UTF8");
            pqxx::nontransaction setup(*c);
            // A commit is on disk before it is acknowledged, whatever the server's default.
            setup.exec("SET synchronous_commit TO on; SET client_min_messages TO warning");
            setup.commit();
            for (const auto& [name, sql] : kStatements) c->prepare(name, sql);
        } catch (const std::exception& e) {
            unavailable("connect", e);
        }
        return c;
    }

    const std::string connection_;
    const std::size_t max_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    // Counts idle and lent connections and those still being opened, and stays at or below max_:
    // with three lent and one idle it is 4. Guarded by mutex_, like idle_.
    std::size_t open_ = 0;
};

// The schema is checked before the constructor returns, so a server that cannot reach its
// database, or finds a newer schema than it knows, fails here and not at its first request.
PostgresStore::PostgresStore(const std::string& connection, std::size_t maxConnections)
    : pool_(std::make_unique<Pool>(connection, maxConnections)) {
    pool_->transaction([](pqxx::transaction_base& tx) {
        // Servers starting together on a new database take turns here.
        tx.exec("SELECT pg_advisory_xact_lock(hashtext('flipstead schema'))");
        tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const pqxx::result r = tx.exec("SELECT version FROM schema_version");
        const int version = r.empty() ? 0 : r[0][0].as<int>();
        // These statements may not fit the tables of a newer schema, so an older server refuses to
        // start rather than write to them.
        if (version > kSchemaVersion)
            throw ServiceError(ErrorCode::ServiceUnavailable,
                               "storage: the database schema is version " + std::to_string(version) +
                                   ", newer than this server's " + std::to_string(kSchemaVersion));
        // Nothing to change: the transaction ends without a commit, which also releases the
        // advisory lock.
        if (version == kSchemaVersion) return;
        // The version is also the index of the next step: a database at 4 runs steps [4], [5] and
        // [6] and ends at 7. Steps and new version commit together, so a failing step leaves both
        // the old schema and the old number.
        for (int v = version; v < kSchemaVersion; ++v) tx.exec(kSchemaSteps[v]);
        if (r.empty())
            tx.exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(kSchemaVersion) + ")");
        else
            tx.exec("UPDATE schema_version SET version = " + std::to_string(kSchemaVersion));
        commitOwn(tx);
    });
}

PostgresStore::~PostgresStore() = default;

// ---- accounts

Conflict PostgresStore::createPlayer(const NewPlayer& p) {
    // The player and the opening balances are one transaction, so a player is never seen without
    // them.
    return pool_->transaction([&](pqxx::transaction_base& tx) {
        // Uniqueness is checked on the folded form while the spelling given is stored beside it,
        // so two emails or names that fold to the same text cannot both exist.
        const std::optional<std::string> emailFold = p.email ? std::optional(foldCase(*p.email)) : std::nullopt;
        const std::optional<std::string> nameFold =
            p.displayName ? std::optional(foldCase(*p.displayName)) : std::nullopt;
        try {
            // An absent value goes in as NULL, and a UNIQUE column accepts many NULLs, so any
            // number of players can lack an email, a device or a social id.
            tx.exec_prepared("player_insert", p.id, p.createdMs, orNull(p.deviceId), orNull(p.email),
                             orNull(emailFold), orNull(p.passwordHash), orNull(p.displayName), orNull(nameFold),
                             orNull(p.socialId));
        } catch (const pqxx::unique_violation& e) {
            // PostgreSQL refuses further statements in a transaction after an error, so this
            // returns at once, without a commit.
            return conflictFrom(e);
        }
        for (const auto& [code, balance] : p.balances)
            tx.exec_prepared("currency_insert", p.id, code, static_cast<std::int64_t>(balance));
        commitOwn(tx);
        return Conflict::None;
    });
}

// Shared by the look-ups below: `statement` must name one that takes a single parameter and
// selects PLAYER_COLUMNS. The columns they search are unique, so there is at most one row.
std::optional<PlayerRecord> PostgresStore::onePlayer(const char* statement, const std::string& value) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<PlayerRecord> {
        const pqxx::result r = tx.exec_prepared(statement, value);
        if (r.empty()) return std::nullopt;
        return readPlayer(r[0]);
    });
}

std::optional<PlayerRecord> PostgresStore::playerById(const std::string& id) { return onePlayer("player_by_id", id); }
std::optional<PlayerRecord> PostgresStore::playerByDevice(const std::string& deviceId) {
    return onePlayer("player_by_device", deviceId);
}
std::optional<PlayerRecord> PostgresStore::playerByEmail(const std::string& email) {
    // Folded as createPlayer() and addEmailSignIn() fold it, because the statement compares with
    // email_fold.
    return onePlayer("player_by_email", foldCase(email));
}
std::optional<PlayerRecord> PostgresStore::playerBySocial(const std::string& socialId) {
    return onePlayer("player_by_social", socialId);
}

std::vector<PlayerRecord> PostgresStore::playersById(const std::vector<std::string>& ids) {
    // The rows come in no set order, unknown ids are just missing and an id listed twice gives one
    // record, so callers have to match by PlayerRecord::id and not by position.
    return pool_->single([&](pqxx::transaction_base& tx) {
        std::vector<PlayerRecord> out;
        for (const auto& r : tx.exec_prepared("players_by_ids", textArray(ids))) out.push_back(readPlayer(r));
        return out;
    });
}

std::vector<PlayerRecord> PostgresStore::playersBySocial(const std::vector<std::string>& socialIds) {
    std::unordered_map<std::string, PlayerRecord> bySocial = pool_->single([&](pqxx::transaction_base& tx) {
        std::unordered_map<std::string, PlayerRecord> found;
        for (const auto& r : tx.exec_prepared("players_by_socials", textArray(socialIds))) {
            PlayerRecord p = readPlayer(r);
            found.emplace(p.socialId, std::move(p));
        }
        return found;
    });
    // In the order asked, as the callers list friends.
    std::vector<PlayerRecord> out;
    // Ids nobody has linked are skipped, and a repeated one yields its player each time: x, y, x
    // with only x linked gives x's player twice. The copy must therefore not become a move.
    for (const auto& id : socialIds)
        if (auto it = bySocial.find(id); it != bySocial.end()) out.push_back(it->second);
    return out;
}

Conflict PostgresStore::setDisplayName(const std::string& playerId, const std::string& name) {
    // Name and folded name change in one statement and cannot drift apart. A player may change
    // just the case of their own name, since the constraint compares different rows. An unknown id
    // changes nothing and still answers None.
    return pool_->single([&](pqxx::transaction_base& tx) {
        try {
            tx.exec_prepared("player_set_name", playerId, name, foldCase(name));
        } catch (const pqxx::unique_violation& e) {
            return conflictFrom(e);
        }
        return Conflict::None;
    });
}

void PostgresStore::setAvatarUrl(const std::string& playerId, const std::string& url) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("player_set_avatar", playerId, url); });
}

void PostgresStore::setPasswordHash(const std::string& playerId, const std::string& hash) {
    // One transaction, so a failure between the two statements cannot leave the new password in
    // place with the old sessions alive.
    pool_->transaction([&](pqxx::transaction_base& tx) {
        tx.exec_prepared("player_set_password", playerId, hash);
        tx.exec_prepared("sessions_drop_player", playerId);
        commitOwn(tx);
    });
}

Conflict PostgresStore::addEmailSignIn(const std::string& playerId, const std::string& email,
                                       const std::string& passwordHash, const std::string& displayName) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        try {
            const pqxx::result r = tx.exec_prepared("player_add_email", playerId, email, foldCase(email), passwordHash,
                                                    displayName, foldCase(displayName));
            // The statement only touches a player whose email_fold is still NULL. No row changed
            // means the player already has an email or does not exist, and both are answered as
            // Conflict::Email. An email or name held by someone else arrives as a unique violation
            // instead.
            return r.affected_rows() == 1 ? Conflict::None : Conflict::Email;
        } catch (const pqxx::unique_violation& e) {
            return conflictFrom(e);
        }
    });
}

void PostgresStore::setCountryCode(const std::string& playerId, const std::string& code) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("player_set_country", playerId, code); });
}

Conflict PostgresStore::linkSocial(const std::string& playerId, const std::string& socialId, bool force) {
    // A unique violation spoils the transaction it happens in, so looking again takes a new one.
    // The pool's own retries do not cover this case.
    for (int attempt = 1;; ++attempt) {
        const std::optional<Conflict> outcome = pool_->transaction([&](pqxx::transaction_base& tx) -> std::optional<Conflict> {
            // Locks the holder's row until the transaction ends, so its link cannot change between
            // this look and the update below. If nobody holds the identity there is no row to
            // lock, which is the gap the retry is for.
            const pqxx::result holder = tx.exec_prepared("social_holder", socialId);
            if (!holder.empty() && text(holder[0][0]) != playerId) {
                if (!force) return Conflict::Social;
                // Has to come before social_set: the unique constraint is checked as that
                // statement runs, and would still find the old holder.
                tx.exec_prepared("social_clear", text(holder[0][0]));
            }
            try {
                tx.exec_prepared("social_set", playerId, socialId);
            } catch (const pqxx::unique_violation&) {
                // Another server linked the identity after the look-up: look again.
                if (attempt < 3) return std::nullopt;
                // On the third round the violation goes up to run(), which handles it as an
                // sql_error and reports the storage as unavailable.
                throw;
            }
            commitOwn(tx);
            return Conflict::None;
        });
        if (outcome) return *outcome;
    }
}

// ---- sessions

void PostgresStore::putSession(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("session_put", digest, playerId, expiresMs); });
}

std::optional<std::string> PostgresStore::sessionPlayer(const std::string& digest, std::int64_t nowMs) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<std::string> {
        // A session is alive while expires_ms is greater than nowMs: one that expires at 1000 is
        // found at 999 and not at 1000. dropExpiredSessions() uses the same boundary, so it does
        // not remove a live one.
        const pqxx::result r = tx.exec_prepared("session_player", digest, nowMs);
        if (r.empty()) return std::nullopt;
        return text(r[0][0]);
    });
}

void PostgresStore::dropExpiredSessions(std::int64_t nowMs) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("sessions_drop_expired", nowMs); });
}

// ---- failed sign-ins

void PostgresStore::addSignInFailure(const std::string& scope, std::int64_t nowMs, std::int64_t forgetUntilMs) {
    pool_->transaction([&](pqxx::transaction_base& tx) {
        // Of every scope, so addresses that tried once long ago do not pile up.
        tx.exec_prepared("failures_forget", forgetUntilMs);
        tx.exec_prepared("failure_add", scope, nowMs);
        commitOwn(tx);
    });
}

std::vector<std::int64_t> PostgresStore::signInFailuresAfter(const std::string& scope, std::int64_t afterMs) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        // Oldest first, and strictly later than afterMs: with failures at 10, 20 and 30, an
        // afterMs of 20 gives only 30.
        std::vector<std::int64_t> times;
        for (const auto& r : tx.exec_prepared("failures_after", scope, afterMs)) times.push_back(r[0].as<std::int64_t>());
        return times;
    });
}

void PostgresStore::clearSignInFailures(const std::string& scope) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("failures_clear", scope); });
}

// ---- player data

namespace {
// A row of key, value, updated_ms, public from column `first` on.
DataEntry dataEntry(const pqxx::row& r, int first) {
    DataEntry e;
    e.key = text(r[first]);
    e.value = text(r[first + 1]);
    e.updatedMs = r[first + 2].as<std::int64_t>();
    e.permission = r[first + 3].as<bool>() ? Permission::Public : Permission::Private;
    return e;
}
}  // namespace

std::vector<DataEntry> PostgresStore::readData(const std::string& playerId,
                                               const std::optional<std::vector<std::string>>& keys) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        // No list at all means every entry, whereas an empty list gets none. Either way the rows
        // come sorted by key, and keys not stored are left out.
        const pqxx::result result =
            keys ? tx.exec_prepared("data_keys", playerId, textArray(*keys)) : tx.exec_prepared("data_all", playerId);
        std::vector<DataEntry> out;
        out.reserve(result.size());
        for (const auto& r : result) out.push_back(dataEntry(r, 0));
        return out;
    });
}

std::optional<std::string> PostgresStore::sessionData(const std::string& digest, std::int64_t nowMs,
                                                      const std::optional<std::vector<std::string>>& keys,
                                                      const std::function<void(const DataEntryView&)>& each) {
    // The rows are all here before any is given out, so a retried query gives none twice.
    const pqxx::result result = pool_->single([&](pqxx::transaction_base& tx) {
        // Checks the session and reads its data in one round trip. The wanted keys stand in the
        // join condition and not in WHERE, so a live session that has none of them still gives a
        // row.
        return keys ? tx.exec_prepared("session_data_keys", digest, nowMs, textArray(*keys))
                    : tx.exec_prepared("session_data_all", digest, nowMs);
    });
    if (result.empty()) return std::nullopt;
    std::string playerId = text(result[0][0]);
    // A stored key is NOT NULL, so a NULL here comes from the left join and means there is nothing
    // to hand out; converting the row's other columns would fail.
    if (result[0][1].is_null()) return playerId;
    for (const auto& r : result) {
        // The views point into `result`, which lives until this method returns, so `each` has to
        // copy what it wants to keep. Outside atomically() no connection is held while it runs.
        each(DataEntryView{textView(r[1]), textView(r[2]), r[3].as<std::int64_t>(),
                           r[4].as<bool>() ? Permission::Public : Permission::Private});
    }
    return playerId;
}

DataUpdateResult PostgresStore::updateData(const std::string& playerId, const DataUpdate& update) {
    return pool_->transaction([&](pqxx::transaction_base& tx) {
        // Removals come first, so a key that is in both lists ends up set. Removing a key that is
        // not stored does nothing.
        for (const auto& key : update.remove) tx.exec_prepared("data_remove", playerId, key);
        const bool isPublic = update.permission == Permission::Public;
        for (const auto& [key, value] : update.set)
            tx.exec_prepared("data_set", playerId, key, value, update.nowMs, isPublic);
        // Read after the writes, so the trigger has already taken off the old bytes and added the
        // new: replacing value xyz of key ab by x takes the sum from 5 to 3. Exactly maxTotalBytes
        // is accepted. Above it the method returns without a commit, which undoes the removals
        // along with the sets.
        const pqxx::result size = tx.exec_prepared("data_size", playerId);
        // No row: the player has never stored anything.
        if (!size.empty() && static_cast<std::size_t>(size[0][0].as<std::int64_t>()) > update.maxTotalBytes)
            return DataUpdateResult::TooLarge;
        commitOwn(tx);
        return DataUpdateResult::Ok;
    });
}

// ---- currencies

std::map<std::string, std::int64_t> PostgresStore::balances(const std::string& playerId) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        // Only currencies with a row appear; one the player never had is missing rather than 0.
        std::map<std::string, std::int64_t> out;
        for (const auto& r : tx.exec_prepared("balances", playerId)) out[text(r[0])] = r[1].as<std::int64_t>();
        return out;
    });
}

std::optional<std::int64_t> PostgresStore::changeBalance(const std::string& playerId, const std::string& code,
                                                         std::int64_t delta, std::int64_t minimum,
                                                         std::int64_t maximum) {
    return pool_->transaction([&](pqxx::transaction_base& tx) -> std::optional<std::int64_t> {
        // Makes sure there is a row to update, at 0 for a currency the player never had. An
        // existing balance is left alone.
        tx.exec_prepared("balance_open", playerId, code);
        const pqxx::result r = tx.exec_prepared("balance_change", playerId, code, delta, minimum, maximum);
        // The result would leave the bounds: with a balance of 30 and a minimum of 0, a delta of
        // -30 is made and -31 is refused. Nothing is committed then, so a row opened just above
        // disappears too.
        if (r.empty()) return std::nullopt;
        const std::int64_t balance = r[0][0].as<std::int64_t>();
        commitOwn(tx);
        return balance;
    });
}

std::optional<std::pair<std::int64_t, std::int64_t>> PostgresStore::exchangeBalances(
    const std::string& playerId, const std::string& fromCode, std::int64_t fromAmount, const std::string& toCode,
    std::int64_t toAmount, std::int64_t minimum, std::int64_t maximum) {
    return pool_->transaction([&](pqxx::transaction_base& tx) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        std::int64_t after[2] = {0, 0};
        // fromAmount is the quantity to take and is negated here. The same two bounds apply to
        // both currencies.
        const std::pair<const std::string*, std::int64_t> changes[2] = {{&fromCode, -fromAmount}, {&toCode, toAmount}};
        // Two exchanges of one player in opposite directions can lock the two rows crosswise; the
        // server then ends one as a deadlock, and the pool runs it again.
        for (int i = 0; i < 2; ++i) {
            tx.exec_prepared("balance_open", playerId, *changes[i].first);
            const pqxx::result r =
                tx.exec_prepared("balance_change", playerId, *changes[i].first, changes[i].second, minimum, maximum);
            if (r.empty()) return std::nullopt;  // not committed: the first change goes too
            after[i] = r[0][0].as<std::int64_t>();
        }
        commitOwn(tx);
        return std::pair{after[0], after[1]};
    });
}

ReceiptCredit PostgresStore::creditReceipt(const std::string& playerId, const std::string& receiptId,
                                          const std::string& code, std::int64_t amount, std::int64_t maximum,
                                          std::int64_t nowMs) {
    // The receipt row, keyed by receipt id and currency code, prevents a second credit. The player
    // is not part of the key, so a receipt used by one player answers AlreadyCredited to another
    // as well. Receipt and balance commit together.
    return pool_->transaction([&](pqxx::transaction_base& tx) -> ReceiptCredit {
        // A concurrent credit of the same receipt waits here for the first one's commit.
        if (tx.exec_prepared("receipt_credited", receiptId, code, playerId, amount, nowMs).empty())
            return {ReceiptCredit::Result::AlreadyCredited, 0};
        tx.exec_prepared("balance_open", playerId, code);
        // Only the upper bound is the caller's; the lower is the smallest 32-bit value, so a
        // balance may still be negative after the credit.
        const pqxx::result r = tx.exec_prepared("balance_change", playerId, code, amount, INT32_MIN, maximum);
        // Not committed, so the receipt row goes too and the same receipt can be credited later
        // when there is room. With 90 held and a maximum of 100, an amount of 20 ends here.
        if (r.empty()) return {ReceiptCredit::Result::OutOfRange, 0};
        const std::int64_t balance = r[0][0].as<std::int64_t>();
        commitOwn(tx);
        return {ReceiptCredit::Result::Credited, balance};
    });
}

// ---- statistics

std::optional<std::int32_t> PostgresStore::updateStatistic(const std::string& playerId, const std::string& name,
                                                           std::int32_t value, Aggregation aggregation,
                                                           std::int64_t nowMs) {
    // Sum adds to what is stored; any other aggregation replaces it. A first value is simply
    // inserted in both cases.
    const char* statement = aggregation == Aggregation::Sum ? "stat_sum" : "stat_last";
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<std::int32_t> {
        const pqxx::result r =
            tx.exec_prepared(statement, playerId, name, static_cast<std::int64_t>(value), nowMs);
        if (r.empty()) return std::nullopt;  // the sum would leave the range; the row is unchanged
        return static_cast<std::int32_t>(r[0][0].as<std::int64_t>());
    });
}

std::vector<std::pair<std::string, std::int32_t>> PostgresStore::statisticsOf(const std::string& playerId) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        std::vector<std::pair<std::string, std::int32_t>> out;
        for (const auto& r : tx.exec_prepared("stats_of", playerId))
            out.emplace_back(text(r[0]), static_cast<std::int32_t>(r[1].as<std::int64_t>()));
        return out;
    });
}

std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> PostgresStore::statisticsOfPlayers(
    const std::vector<std::string>& playerIds) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        // Players without statistics get no entry, so callers cannot expect one per id. Rows
        // arrive sorted by player and name, which leaves each list in order of name.
        std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> out;
        for (const auto& r : tx.exec_prepared("stats_of_players", textArray(playerIds)))
            out[text(r[0])].emplace_back(text(r[1]), static_cast<std::int32_t>(r[2].as<std::int64_t>()));
        return out;
    });
}

BoardChanges PostgresStore::leaderboardChanges(const std::string& name, std::int64_t mark) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        // Asks for the rows written by transactions numbered from mark on. A mark of 0 reads the
        // whole board, since rows older than the written_by column carry 0.
        const pqxx::result r = tx.exec_prepared("board_changes", name, mark);
        BoardChanges out;
        out.rows.reserve(r.size());
        for (const auto& row : r) {
            // Only the row with the mark has a first column, and it is recognised by that, not by
            // its place in the result.
            if (!row[0].is_null())
                out.nextMark = row[0].as<std::int64_t>();
            else
                out.rows.push_back({text(row[1]), static_cast<std::int32_t>(row[2].as<std::int64_t>())});
        }
        // If transaction 105 is still running while 107 has committed, nextMark is 105: 107's row
        // is in this answer and comes again in the next, along with 105's once that commits.
        // Callers must therefore take a row as the player's current value, not as an addition.
        return out;
    });
}

std::vector<std::string> PostgresStore::statisticNames() {
    return pool_->single([&](pqxx::transaction_base& tx) {
        std::vector<std::string> names;
        for (const auto& row : tx.exec_prepared("board_names")) names.push_back(text(row[0]));
        return names;
    });
}

std::vector<StatRow> PostgresStore::statisticAmong(const std::string& name, const std::vector<std::string>& playerIds) {
    // Players with no value under this name are left out, and the rows come in no set order.
    return pool_->single(
        [&](pqxx::transaction_base& tx) { return statRows(tx.exec_prepared("board_among", name, textArray(playerIds))); });
}

// ---- social directory

void PostgresStore::createIdentity(const SocialIdentity& identity) {
    pool_->single([&](pqxx::transaction_base& tx) {
        // An identity without a key is stored with NULL, because the column is unique: two empty
        // digests would collide, while NULLs do not.
        const std::optional<std::string> key =
            identity.keyDigest.empty() ? std::nullopt : std::optional(identity.keyDigest);
        try {
            tx.exec_prepared("identity_insert", identity.id, orNull(key), identity.firstName, identity.lastName,
                             identity.email, identity.pictureUrl);
        } catch (const pqxx::unique_violation& e) {
            // The method has no result to carry a conflict, so an id or key digest already in use
            // is raised as a storage failure.
            unavailable("identity exists", e);
        }
    });
}

std::optional<SocialIdentity> PostgresStore::identityById(const std::string& id) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<SocialIdentity> {
        const pqxx::result r = tx.exec_prepared("identity_by_id", id);
        if (r.empty()) return std::nullopt;
        return readIdentity(r[0]);
    });
}

std::optional<SocialIdentity> PostgresStore::identityByKey(const std::string& keyDigest) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<SocialIdentity> {
        const pqxx::result r = tx.exec_prepared("identity_by_key", keyDigest);
        if (r.empty()) return std::nullopt;
        return readIdentity(r[0]);
    });
}

void PostgresStore::updateIdentity(const SocialIdentity& identity) {
    // The key digest is not among the columns changed, so a different one in `identity` has no
    // effect. An unknown id changes nothing.
    pool_->single([&](pqxx::transaction_base& tx) {
        tx.exec_prepared("identity_update", identity.id, identity.firstName, identity.lastName, identity.email,
                         identity.pictureUrl);
    });
}

void PostgresStore::addFriendship(const std::string& a, const std::string& b) {
    // Stores the pair in both directions in one statement, so friendsOf() can search by one column
    // for either side. Adding a friendship again changes nothing.
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("friend_add", a, b); });
}

std::vector<std::string> PostgresStore::friendsOf(const std::string& identityId) {
    return pool_->single([&](pqxx::transaction_base& tx) {
        std::vector<std::string> out;
        for (const auto& r : tx.exec_prepared("friends_of", identityId)) out.push_back(text(r[0]));
        return out;
    });
}

void PostgresStore::putSocialToken(const std::string& digest, const std::string& identityId, std::int64_t expiresMs) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("token_put", digest, identityId, expiresMs); });
}

std::optional<std::string> PostgresStore::socialTokenIdentity(const std::string& digest, std::int64_t nowMs) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<std::string> {
        // The same boundary as for sessions: a token is no longer good at the very millisecond it
        // expires.
        const pqxx::result r = tx.exec_prepared("token_identity", digest, nowMs);
        if (r.empty()) return std::nullopt;
        return text(r[0][0]);
    });
}

// ---- push, recovery, title data

void PostgresStore::addPush(const PushMessage& m) {
    pool_->single([&](pqxx::transaction_base& tx) {
        // m.id is not sent: the database numbers the message, and takePushes() answers in the
        // order of those numbers.
        tx.exec_prepared("push_add", m.senderId, m.targetId, m.subject, m.message, m.createdMs);
    });
}

std::vector<PushMessage> PostgresStore::takePushes(const std::string& targetId, std::size_t max) {
    auto out = pool_->single([&](pqxx::transaction_base& tx) {
        // Taking is deleting, so the caller is responsible for a message from here on. With ids 4,
        // 7 and 9 waiting and a max of 2, normally 4 and 7 go and 9 stays.
        std::vector<PushMessage> taken;
        for (const auto& r : tx.exec_prepared("push_take", targetId, static_cast<std::int64_t>(max)))
            taken.push_back({r[0].as<std::int64_t>(), text(r[1]), text(r[2]), text(r[3]), text(r[4]),
                             r[5].as<std::int64_t>()});
        return taken;
    });
    // RETURNING keeps no order.
    std::sort(out.begin(), out.end(), [](const PushMessage& a, const PushMessage& b) { return a.id < b.id; });
    return out;
}

void PostgresStore::putRecoveryToken(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("recovery_put", digest, playerId, expiresMs); });
}

std::optional<std::string> PostgresStore::takeRecoveryToken(const std::string& digest, std::int64_t nowMs) {
    return pool_->transaction([&](pqxx::transaction_base& tx) -> std::optional<std::string> {
        // Deleted whether or not it is still good, so a token works once. Of two calls with the
        // same digest, the second waits for the first one's delete and then finds no row.
        const pqxx::result r = tx.exec_prepared("recovery_take", digest);
        tx.exec_prepared("recovery_expire", nowMs);
        // Committed before the expiry is judged; returning first would roll back the deletions.
        commitOwn(tx);
        if (r.empty() || r[0][1].as<std::int64_t>() <= nowMs) return std::nullopt;
        return text(r[0][0]);
    });
}

std::optional<std::string> PostgresStore::keptReply(const std::string& playerId, const std::string& requestKey,
                                                    std::int64_t nowMs) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<std::string> {
        // A reply past its expiry counts as not kept, though its row may stay until the player's
        // next keepReply().
        const pqxx::result r = tx.exec_prepared("reply_get", playerId, requestKey, nowMs);
        if (r.empty()) return std::nullopt;
        return text(r[0][0]);
    });
}

bool PostgresStore::keepReply(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                              std::int64_t nowMs, std::int64_t expiresMs) {
    return pool_->transaction([&](pqxx::transaction_base& tx) {
        // Has to come first: an expired reply under the same key would otherwise make the insert
        // below do nothing, and the new reply would not be kept.
        tx.exec_prepared("replies_expire", playerId, nowMs);
        // A concurrent call of the same key waits here for the first one's commit, then keeps nothing.
        const bool kept = tx.exec_prepared("reply_keep", playerId, requestKey, reply, expiresMs).affected_rows() > 0;
        commitOwn(tx);
        // False when a reply already holds the key. Inside atomically() the caller can then still
        // throw to undo its own copy of the change.
        return kept;
    });
}

void PostgresStore::atomically(const std::function<void()>& change) {
    // Already inside a change on this thread: the inner one joins it and commits nothing itself.
    if (t_outer.pool == pool_.get()) return change();
    // The pool may run `change` again after a deadlock or a lost connection, so results it
    // collects outside have to be reset at its start. An exception leaves the transaction
    // uncommitted. A normal return commits, even after a store call has answered with a refusal,
    // so `change` has to throw if it wants everything undone.
    pool_->transaction([&](pqxx::transaction_base& tx) {
        // Registers the transaction for this thread and puts back what was there on any way out.
        // Left in place after an exception, t_outer would point to a destroyed transaction.
        struct Scope {
            explicit Scope(const void* pool, pqxx::transaction_base& tx) : saved(t_outer) { t_outer = {pool, &tx}; }
            ~Scope() { t_outer = saved; }
            // Can be another store's transaction, when changes of two stores are nested.
            OuterTransaction saved;
        } scope(pool_.get(), tx);
        change();
        // Called directly, because t_outer still names tx at this point and commitOwn() would skip
        // the commit.
        tx.commit();
    });
}

std::optional<std::string> PostgresStore::titleData(const std::string& key) {
    return pool_->single([&](pqxx::transaction_base& tx) -> std::optional<std::string> {
        // A key that was never set gives nullopt, while one set to an empty text gives an empty
        // string.
        const pqxx::result r = tx.exec_prepared("title_get", key);
        if (r.empty()) return std::nullopt;
        return text(r[0][0]);
    });
}

void PostgresStore::setTitleData(const std::string& key, const std::string& value) {
    pool_->single([&](pqxx::transaction_base& tx) { tx.exec_prepared("title_set", key, value); });
}

}  // namespace backend
