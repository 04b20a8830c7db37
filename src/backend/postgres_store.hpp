/*
 * Declares the Store that works on a PostgreSQL database, using a pooled connection instead of
 * holding state of its own. Its single data member is the pool, so what callers share is the
 * database itself. Separate calls are separate transactions, and another server may write between
 * them; that is why limits, expiry times and receipt ids travel in the same call as the write they
 * guard. Callers pass the current time in milliseconds, so the clock is theirs.
 */
#pragma once
#include <memory>
#include <string>

#include "backend/store.hpp"

namespace backend {

// The store on a PostgreSQL database, for a server shared by many players and by several
// server processes. It keeps nothing in memory that another server's writes could make
// stale: every method is one transaction on the database. Connections come from a small
// pool, so calls from several threads run side by side.
class PostgresStore final : public Store {
public:
    // `connection` is a libpq connection string (postgresql://user@host:port/db or key=value
    // pairs). Opening creates the schema or brings it up to date.
    explicit PostgresStore(const std::string& connection, std::size_t maxConnections = 8);
    // Defined out of line because Pool is incomplete here: std::unique_ptr cannot delete an
    // incomplete type, so a destructor defaulted in this header would not compile for its
    // includers.
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // A Conflict comes back as a value, not as an exception: a caller that drops it cannot tell a
    // refused change from one that was made.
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

    // `keys` is an optional list: nullopt and an empty list are different arguments, and a bare {}
    // makes nullopt.
    std::vector<DataEntry> readData(const std::string& playerId,
                                    const std::optional<std::vector<std::string>>& keys) override;
    DataUpdateResult updateData(const std::string& playerId, const DataUpdate& update) override;
    // Joins what sessionPlayer() and readData() offer separately, so one transaction serves where
    // two would be needed.
    std::optional<std::string> sessionData(const std::string& digest, std::int64_t nowMs,
                                           const std::optional<std::vector<std::string>>& keys,
                                           const std::function<void(const DataEntryView&)>& each) override;

    std::map<std::string, std::int64_t> balances(const std::string& playerId) override;
    // The limits go with the change because a caller that read balances() and then wrote could act
    // on an amount another server had altered in between.
    std::optional<std::int64_t> changeBalance(const std::string& playerId, const std::string& code, std::int64_t delta,
                                              std::int64_t minimum, std::int64_t maximum) override;
    // Both sides belong to one transaction: with two changeBalance() calls, a failure after the
    // first would leave one currency taken and the other not given.
    std::optional<std::pair<std::int64_t, std::int64_t>> exchangeBalances(const std::string& playerId,
                                                                          const std::string& fromCode,
                                                                          std::int64_t fromAmount,
                                                                          const std::string& toCode,
                                                                          std::int64_t toAmount, std::int64_t minimum,
                                                                          std::int64_t maximum) override;

    // Takes one currency code, while a Receipt can hold several, so a receipt that credits two
    // currencies needs two calls.
    ReceiptCredit creditReceipt(const std::string& playerId, const std::string& receiptId, const std::string& code,
                                std::int64_t amount, std::int64_t maximum, std::int64_t nowMs) override;
    std::optional<std::int32_t> updateStatistic(const std::string& playerId, const std::string& name,
                                                std::int32_t value, Aggregation aggregation,
                                                std::int64_t nowMs) override;
    std::vector<std::pair<std::string, std::int32_t>> statisticsOf(const std::string& playerId) override;
    std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> statisticsOfPlayers(
        const std::vector<std::string>& playerIds) override;
    // RankCache passes 0 as `mark` to get the whole board and hands the returned nextMark to its
    // next call. A row missed between two marks would stay wrong on the cached board until that
    // player's next write.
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

    // `change` returns nothing, so results leave through what it captures, and a failure can leave
    // it only as an exception or in the same way.
    void atomically(const std::function<void()>& change) override;

    std::optional<std::string> titleData(const std::string& key) override;
    void setTitleData(const std::string& key, const std::string& value) override;

    // Only declared, so files that include this header need nothing from the PostgreSQL client
    // library.
    class Pool;

private:
    std::optional<PlayerRecord> onePlayer(const char* statement, const std::string& value);

    // Connections are counted per store: at the default of 8, three server processes with one
    // store each may hold up to 24 on the database.
    std::unique_ptr<Pool> pool_;
};

}  // namespace backend
