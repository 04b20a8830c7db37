#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backend/errors.hpp"
#include "backend/json.hpp"
#include "backend/rank_cache.hpp"
#include "backend/settings.hpp"
#include "backend/store.hpp"
#include "backend/utc_time.hpp"

namespace backend {

// A reply or an error, as the callers of the service see it.
struct Outcome {
    bool ok = false;
    Json result;        // the reply when ok
    int errorCode = 0;  // otherwise
    std::string errorMessage;
    std::optional<StorageProblem> storage;  // when the database file itself failed
};

// Who is calling: the session ticket the request carried and the caller's network address.
// In-process callers give loopback; an HTTP server gives the peer it serves.
struct CallContext {
    CallContext() = default;
    CallContext(std::string ticket, std::string address, std::string key = {})
        : sessionTicket(std::move(ticket)), remoteAddress(std::move(address)), requestKey(std::move(key)) {}

    std::string sessionTicket;
    std::string remoteAddress;
    // The client's key of this request: a change sent again under it is answered again.
    std::string requestKey;
};

inline constexpr const char* kLoopbackAddress = "127.0.0.1";

// The game backend: one entry for every operation the game's client sends. Operation
// names and parameter names are the interface; see operations() for the list.
class Service {
public:
    Service(Store& store, ServiceSettings settings, Clock clock = systemNowMs);

    // The reply of one operation; throws ServiceError for every refusal.
    Json call(const std::string& operation, const Json& args, const CallContext& context);
    // As an in-process caller, from loopback.
    Json call(const std::string& operation, const Json& args, const std::string& sessionTicket) {
        return call(operation, args, CallContext{sessionTicket, kLoopbackAddress});
    }
    // As call, but never throws: storage failures become ServiceUnavailable.
    Outcome handle(const std::string& operation, const Json& args, const CallContext& context) noexcept;
    // As handle, but the reply is appended to `out` as JSON text, the text jsonText gives for
    // handle's result, and Outcome::result stays empty; `out` is left as it was on an error.
    // The reads served most write their text straight from the store's rows.
    Outcome handleText(const std::string& operation, const Json& args, const CallContext& context,
                       std::string& out) noexcept;

    // Whether updateUserDataInBatch can be used: the store commits writes in batches.
    bool writesInBatches() const { return store_.batchesWrites(); }
    // UpdateUserData without a thread waiting for the commit: the checks run here, the change
    // in the store's next batch, and `done` gets the outcome on the store's thread once that
    // batch is on disk (or at once, when a check refuses or the reply was kept already).
    void updateUserDataInBatch(const Json& args, const CallContext& context, std::function<void(Outcome)> done);

    // Names of the operations and whether each needs a session ticket.
    static const std::map<std::string, bool>& operations();
    // Whether the operation never writes, and so never waits for a commit.
    static bool onlyReads(std::string_view operation);

    // Diagnostic lines (operation, player id, error code and text; never parameters).
    void setLogger(std::function<void(std::string_view)> logger) { logger_ = std::move(logger); }

    // Reads every leaderboard the store has into memory, so that no player's request waits
    // for a board's first read. Answers are right without it; a server calls it at start.
    void loadLeaderboards();

    // Operator tools: the directory, catalogs and mail are set up and read here.
    std::string createSocialIdentity(const std::string& firstName, const std::string& lastName,
                                     const std::string& email, const std::string& pictureUrl);
    void addSocialFriends(const std::string& identityA, const std::string& identityB);
    void setCatalog(const std::string& version, const Json& items);
    // Mail waiting for the operator, oldest first. It is held in memory only: a recovery
    // mail carries its code, which the database keeps only as a digest.
    std::vector<OutboxMail> outbox() const;

    const ServiceSettings& settings() const { return settings_; }
    Store& store() { return store_; }

private:
    struct Caller {
        std::string playerId;      // empty for operations without a session, or that check it themselves
        std::string ticketDigest;  // for the operations that check the session in their own read
        std::string address;
    };
    using Handler = Json (Service::*)(const Json& args, const Caller& caller);
    // Appends the reply's JSON text instead of building it.
    using TextHandler = void (Service::*)(const Json& args, const Caller& caller, std::string& out);
    // Whether the session is checked before the handler runs, or by the handler in the same
    // read as its data (one trip to the store instead of two).
    enum class Session { None, Checked, InRead };
    struct Entry {
        Handler handler;
        Session session;
        TextHandler text = nullptr;  // only for reads: a kept reply is kept as a tree
    };
    static const std::map<std::string, Entry>& table();
    static const Entry& entryOf(const std::string& operation);
    Caller callerFor(const Entry& entry, const Json& args, const CallContext& context);
    template <typename F>
    Outcome guarded(const std::string& operation, F&& body) noexcept;
    // Operations of a signed-in player that change something, whose replies are kept by key.
    static bool changesState(const std::string& operation);
    // Of those, the ones a repeat would count again (currencies, statistics).
    static bool madeOnceWithItsReply(const std::string& operation);

    // The player of the session; throws NotAuthenticated when it is unknown or expired.
    std::string sessionPlayer(const std::string& ticketDigest);
    void checkTitle(const Json& args) const;
    Json signInReply(const PlayerRecord& player, bool newlyCreated);
    // The new account, or the one a concurrent request made for the same device or identity.
    PlayerRecord createAccount(NewPlayer player, bool& created);
    std::string identityFromToken(const std::string& accessToken);
    void log(std::string_view line) const;
    // Refuses a sign-in while the scope has the given number of recent failures.
    void checkSignInLimit(const std::string& scope, std::size_t limit);
    void noteSignInFailure(const std::string& scope);
    void seedCatalog();
    void queueMail(OutboxMail mail);

    // Accounts
    Json silentlyAuthenticate(const Json& args, const Caller&);
    Json loginWithEmail(const Json& args, const Caller&);
    Json signUpWithEmail(const Json& args, const Caller&);
    Json addUsernamePassword(const Json& args, const Caller& caller);
    Json forgotPassword(const Json& args, const Caller&);
    Json resetPassword(const Json& args, const Caller&);
    Json loginWithSocial(const Json& args, const Caller&);
    Json linkSocial(const Json& args, const Caller& caller);
    Json updateDisplayName(const Json& args, const Caller& caller);
    Json updateAvatarUrl(const Json& args, const Caller& caller);
    // Player data, currencies, statistics
    Json getUserData(const Json& args, const Caller& caller);
    void getUserDataText(const Json& args, const Caller& caller, std::string& out);
    // Gives show(entry, permission) each entry the read shows, with the permission it says.
    template <typename F>
    void eachShownEntry(const Json& args, const Caller& caller, F&& show);
    Json updateUserData(const Json& args, const Caller& caller);
    DataUpdate dataUpdateFrom(const Json& args, const Caller& caller) const;
    void applyDataUpdate(const std::string& playerId, const DataUpdate& update);
    // The key a reply is kept under; refuses a client's key that is too long.
    std::string replyKey(const std::string& operation, const CallContext& context) const;
    Json fetchInventory(const Json& args, const Caller& caller);
    Json addCurrency(const Json& args, const Caller& caller);
    Json subtractCurrency(const Json& args, const Caller& caller);
    Json changeCurrency(const Json& args, const Caller& caller, bool add);
    Json exchangeCurrency(const Json& args, const Caller& caller);
    Json updateStatistics(const Json& args, const Caller& caller);
    // Purchases
    Json redeemPurchaseReceipt(const Json& args, const Caller& caller);
    // Leaderboards
    Json getLeaderboard(const Json& args, const Caller& caller);
    Json getLeaderboardAroundPlayer(const Json& args, const Caller& caller);
    Json getFriendsLeaderboard(const Json& args, const Caller& caller);
    Json getFriendLeaderboardAroundPlayer(const Json& args, const Caller& caller);
    // Title services
    Json getServerTime(const Json& args, const Caller& caller);
    Json executeCloudScript(const Json& args, const Caller& caller);
    Json getContentUrl(const Json& args, const Caller& caller);
    Json getCatalogItems(const Json& args, const Caller& caller);
    Json getPushMessages(const Json& args, const Caller& caller);
    // Social network
    Json socialSignIn(const Json& args, const Caller&);
    Json graphQuery(const Json& args, const Caller&);

    Store& store_;
    RankCache ranks_;
    ServiceSettings settings_;
    Clock clock_;
    std::function<void(std::string_view)> logger_;
    mutable std::mutex outboxMutex_;
    std::deque<OutboxMail> outbox_;
    std::int64_t nextMailId_ = 1;
};

}  // namespace backend
