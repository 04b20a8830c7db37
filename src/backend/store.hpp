#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/settings.hpp"

namespace backend {

enum class Permission { Private, Public };

struct PlayerRecord {
    std::string id;
    std::int64_t createdMs = 0;
    std::string displayName;
    std::string avatarUrl;
    std::string email;
    std::string passwordHash;
    std::string socialId;     // linked social identity; empty when none
    std::string countryCode;  // two letters; empty when unknown
};

// What a new account starts with. Empty optional fields stay unset (NULL), so the unique
// indexes only compare accounts that have the value.
struct NewPlayer {
    std::string id;
    std::int64_t createdMs = 0;
    std::optional<std::string> deviceId;
    std::optional<std::string> email;
    std::optional<std::string> passwordHash;
    std::optional<std::string> displayName;
    std::optional<std::string> socialId;
    std::map<std::string, std::int32_t> balances;
};

// Which unique value an insert or update collided with.
enum class Conflict { None, PlayerId, Device, Email, DisplayName, Social };

struct DataEntry {
    std::string key;
    std::string value;
    std::int64_t updatedMs = 0;
    Permission permission = Permission::Private;
};

// An entry as the store reads it; the texts live only during the call it is given to.
struct DataEntryView {
    std::string_view key;
    std::string_view value;
    std::int64_t updatedMs = 0;
    Permission permission = Permission::Private;
};

struct DataUpdate {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> remove;
    Permission permission = Permission::Private;
    std::int64_t nowMs = 0;
    std::size_t maxTotalBytes = 0;  // keys and values of the player after the update
};

enum class DataUpdateResult { Ok, TooLarge };

struct StatRow {
    std::string playerId;
    std::int32_t value = 0;
};

struct BoardChanges {
    std::vector<StatRow> rows;
    std::int64_t nextMark = 0;
};

struct SocialIdentity {
    std::string id;
    std::string keyDigest;  // digest of the device-held secret that signs this identity in
    std::string firstName;
    std::string lastName;
    std::string email;
    std::string pictureUrl;
};

struct PushMessage {
    std::int64_t id = 0;
    std::string senderId;
    std::string targetId;
    std::string subject;
    std::string message;
    std::int64_t createdMs = 0;
};

// What crediting one currency of a purchase receipt did.
struct ReceiptCredit {
    enum class Result { Credited, AlreadyCredited, OutOfRange } result = Result::Credited;
    std::int64_t balance = 0;  // after the credit, when credited
};

struct OutboxMail {
    std::int64_t id = 0;
    std::string to;
    std::string from;
    std::string subject;
    std::string body;
    std::int64_t createdMs = 0;
};

// Everything the service keeps. Each method is atomic on its own and durable once it
// returns; implementations are safe to call from several threads.
class Store {
public:
    virtual ~Store() = default;

    // Accounts
    virtual Conflict createPlayer(const NewPlayer& player) = 0;
    virtual std::optional<PlayerRecord> playerById(const std::string& id) = 0;
    virtual std::optional<PlayerRecord> playerByDevice(const std::string& deviceId) = 0;
    virtual std::optional<PlayerRecord> playerByEmail(const std::string& email) = 0;  // case-insensitive
    virtual std::optional<PlayerRecord> playerBySocial(const std::string& socialId) = 0;
    virtual std::vector<PlayerRecord> playersById(const std::vector<std::string>& ids) = 0;
    virtual std::vector<PlayerRecord> playersBySocial(const std::vector<std::string>& socialIds) = 0;
    virtual Conflict setDisplayName(const std::string& playerId, const std::string& name) = 0;  // case-insensitive unique
    virtual void setAvatarUrl(const std::string& playerId, const std::string& url) = 0;
    // A new password also ends every session of the player, in the same step.
    virtual void setPasswordHash(const std::string& playerId, const std::string& hash) = 0;
    // Gives an account without an e-mail sign-in its address, password and display name.
    // Email when the address is another player's or this one has an address already,
    // DisplayName when another player has the name; nothing changes then.
    virtual Conflict addEmailSignIn(const std::string& playerId, const std::string& email,
                                    const std::string& passwordHash, const std::string& displayName) = 0;
    virtual void setCountryCode(const std::string& playerId, const std::string& code) = 0;
    // Links the identity to the player. When another player holds it: with force the link
    // moves here, without it nothing changes and Social is answered.
    virtual Conflict linkSocial(const std::string& playerId, const std::string& socialId, bool force) = 0;

    // Sessions, by ticket digest
    virtual void putSession(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) = 0;
    virtual std::optional<std::string> sessionPlayer(const std::string& digest, std::int64_t nowMs) = 0;
    virtual void dropExpiredSessions(std::int64_t nowMs) = 0;

    // Failed sign-ins by scope (an account or a caller's address). Adding one forgets every
    // failure, of any scope, made at or before forgetUntilMs.
    virtual void addSignInFailure(const std::string& scope, std::int64_t nowMs, std::int64_t forgetUntilMs) = 0;
    // Times of the scope's failures after afterMs, oldest first.
    virtual std::vector<std::int64_t> signInFailuresAfter(const std::string& scope, std::int64_t afterMs) = 0;
    virtual void clearSignInFailures(const std::string& scope) = 0;

    // Player data
    virtual std::vector<DataEntry> readData(const std::string& playerId,
                                            const std::optional<std::vector<std::string>>& keys) = 0;
    virtual DataUpdateResult updateData(const std::string& playerId, const DataUpdate& update) = 0;
    // The player of a live session, with each of that player's entries given to `each` in key
    // order, in one read: the commonest call checks its ticket and reads in a single trip, and
    // its reply is written from the rows as they come. nullopt, and no entry given, when the
    // session is unknown or expired.
    virtual std::optional<std::string> sessionData(const std::string& digest, std::int64_t nowMs,
                                                   const std::optional<std::vector<std::string>>& keys,
                                                   const std::function<void(const DataEntryView&)>& each) = 0;

    // Currencies. The change is applied only when the result stays within [minimum, maximum].
    virtual std::map<std::string, std::int64_t> balances(const std::string& playerId) = 0;
    virtual std::optional<std::int64_t> changeBalance(const std::string& playerId, const std::string& code,
                                                      std::int64_t delta, std::int64_t minimum,
                                                      std::int64_t maximum) = 0;
    // Takes `fromAmount` of `fromCode` and gives `toAmount` of `toCode` in one step: both
    // change, or neither does when a result would leave [minimum, maximum]. The balances after.
    virtual std::optional<std::pair<std::int64_t, std::int64_t>> exchangeBalances(
        const std::string& playerId, const std::string& fromCode, std::int64_t fromAmount, const std::string& toCode,
        std::int64_t toAmount, std::int64_t minimum, std::int64_t maximum) = 0;

    // Adds `amount` of `code` for the receipt, once: the receipt and currency are recorded in
    // the same step, and a second credit of them changes nothing.
    virtual ReceiptCredit creditReceipt(const std::string& playerId, const std::string& receiptId,
                                        const std::string& code, std::int64_t amount, std::int64_t maximum,
                                        std::int64_t nowMs) = 0;

    // Statistics; nullopt when a sum would leave the int32 range (nothing is changed then).
    virtual std::optional<std::int32_t> updateStatistic(const std::string& playerId, const std::string& name,
                                                        std::int32_t value, Aggregation aggregation,
                                                        std::int64_t nowMs) = 0;
    virtual std::vector<std::pair<std::string, std::int32_t>> statisticsOf(const std::string& playerId) = 0;
    // Every statistic of each listed player that has any, by player id.
    virtual std::map<std::string, std::vector<std::pair<std::string, std::int32_t>>> statisticsOfPlayers(
        const std::vector<std::string>& playerIds) = 0;
    // The rows of the statistic written since the mark, and the mark to read from next time;
    // mark 0 reads every row. A row read before may come again, with its value as it is now.
    virtual BoardChanges leaderboardChanges(const std::string& name, std::int64_t mark) = 0;
    // Every statistic some player has a value of, in name order.
    virtual std::vector<std::string> statisticNames() = 0;
    virtual std::vector<StatRow> statisticAmong(const std::string& name, const std::vector<std::string>& playerIds) = 0;

    // Social directory
    virtual void createIdentity(const SocialIdentity& identity) = 0;
    virtual std::optional<SocialIdentity> identityById(const std::string& id) = 0;
    virtual std::optional<SocialIdentity> identityByKey(const std::string& keyDigest) = 0;
    virtual void updateIdentity(const SocialIdentity& identity) = 0;
    virtual void addFriendship(const std::string& a, const std::string& b) = 0;
    virtual std::vector<std::string> friendsOf(const std::string& identityId) = 0;
    virtual void putSocialToken(const std::string& digest, const std::string& identityId, std::int64_t expiresMs) = 0;
    virtual std::optional<std::string> socialTokenIdentity(const std::string& digest, std::int64_t nowMs) = 0;

    // Push messages waiting for their target; take removes what it answers.
    virtual void addPush(const PushMessage& message) = 0;
    virtual std::vector<PushMessage> takePushes(const std::string& targetId, std::size_t max) = 0;

    // Password recovery tokens, by digest; take removes the token.
    virtual void putRecoveryToken(const std::string& digest, const std::string& playerId, std::int64_t expiresMs) = 0;
    virtual std::optional<std::string> takeRecoveryToken(const std::string& digest, std::int64_t nowMs) = 0;

    // Title data: values the operator sets (catalogs among them)
    // The reply to a change made under a client's request key, while it is kept.
    virtual std::optional<std::string> keptReply(const std::string& playerId, const std::string& requestKey,
                                                 std::int64_t nowMs) = 0;
    // Keeps it until `expiresMs` and drops the player's expired ones. The first reply of a key
    // holds: false when one is kept already (a concurrent call of the same key kept it first).
    virtual bool keepReply(const std::string& playerId, const std::string& requestKey, const std::string& reply,
                           std::int64_t nowMs, std::int64_t expiresMs) = 0;

    // Runs `change` as one transaction: every store call inside it stands or falls with the
    // others, and all of it is durable once this returns. An exception from `change` undoes it.
    virtual void atomically(const std::function<void()>& change) = 0;

    // A store that commits writes in batches on a thread of its own can take a change without
    // the caller waiting for it.
    virtual bool batchesWrites() const { return false; }
    // Runs `change` inside the next batch, where the store's own methods may be called, then
    // `done` on the store's thread once that batch is on disk, with the change's or the batch's
    // failure if it had one. `done` must be quick and must not call the store.
    virtual void writeInNextBatch(std::function<void()> change, std::function<void(std::exception_ptr)> done) {
        std::exception_ptr failure;  // a store without batches makes it at once
        try {
            change();
        } catch (...) {
            failure = std::current_exception();
        }
        done(failure);
    }

    virtual std::optional<std::string> titleData(const std::string& key) = 0;
    virtual void setTitleData(const std::string& key, const std::string& value) = 0;
};

}  // namespace backend
