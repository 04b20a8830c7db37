/*
 * Takes an operation name with JSON arguments, finds its handler in a static table, works out the
 * caller from the session ticket and runs the handler. call() reports refusals by throwing, while
 * handle() and handleText() go through guarded(), which turns exceptions into an Outcome. A change
 * sent with a request key also passes through the store's kept replies, so a repeat is answered
 * without being applied again; updateUserDataInBatch() does this for one operation without waiting
 * for the commit. The helpers further down open sessions, create accounts and social identities,
 * store catalogs, and hold waiting mail in memory behind a mutex.
 */
#include "backend/service.hpp"

#include <set>

#include "backend/args.hpp"
#include "backend/json_text.hpp"
#include "backend/secrets.hpp"
#include "backend/validation.hpp"

namespace backend {

// Dispatch is by member function pointer. The Session value tells callerFor whether to demand a
// ticket and whether to resolve it, and the optional third member lets handleText skip building a
// reply tree. A new operation needs its row here and, where they apply, a place in the name lists
// of onlyReads, changesState and madeOnceWithItsReply, which are not derived from this table.
const std::map<std::string, Service::Entry>& Service::table() {
    static const std::map<std::string, Entry> entries{
        {"SilentlyAuthenticate", {&Service::silentlyAuthenticate, Session::None}},
        {"LoginWithEmail", {&Service::loginWithEmail, Session::None}},
        {"SignUpWithEmail", {&Service::signUpWithEmail, Session::None}},
        {"AddUsernamePassword", {&Service::addUsernamePassword, Session::Checked}},
        {"ForgotPassword", {&Service::forgotPassword, Session::None}},
        {"ResetPassword", {&Service::resetPassword, Session::None}},
        {"LoginPlayfabWithFacebook", {&Service::loginWithSocial, Session::None}},
        {"LinkFacebookAccount", {&Service::linkSocial, Session::Checked}},
        {"UpdateDisplayName", {&Service::updateDisplayName, Session::Checked}},
        {"UpdatePlayfabAvatarURL", {&Service::updateAvatarUrl, Session::Checked}},
        {"GetUserData", {&Service::getUserData, Session::InRead, &Service::getUserDataText}},
        {"UpdateUserData", {&Service::updateUserData, Session::Checked}},
        {"FetchPlayerInventoryAndCurrencies", {&Service::fetchInventory, Session::Checked}},
        {"AddUserCurrency", {&Service::addCurrency, Session::Checked}},
        {"SubtractUserCurrency", {&Service::subtractCurrency, Session::Checked}},
        {"ExchangeUserCurrency", {&Service::exchangeCurrency, Session::Checked}},
        {"UpdatePlayerStatistics", {&Service::updateStatistics, Session::Checked}},
        {"RedeemPurchaseReceipt", {&Service::redeemPurchaseReceipt, Session::Checked}},
        {"GetLeaderboard", {&Service::getLeaderboard, Session::Checked}},
        {"GetLeaderboardAroundPlayer", {&Service::getLeaderboardAroundPlayer, Session::Checked}},
        {"GetFriendsLeaderboard", {&Service::getFriendsLeaderboard, Session::Checked}},
        {"GetFriendLeaderboardAroundPlayer", {&Service::getFriendLeaderboardAroundPlayer, Session::Checked}},
        {"GetServerTime", {&Service::getServerTime, Session::Checked}},
        {"ExecuteCloudScript", {&Service::executeCloudScript, Session::Checked}},
        {"GetAssetBundleURL", {&Service::getContentUrl, Session::Checked}},
        {"GetCatalogItems", {&Service::getCatalogItems, Session::Checked}},
        {"GetPushMessages", {&Service::getPushMessages, Session::Checked}},
        {"SocialSignIn", {&Service::socialSignIn, Session::None}},
        {"GraphQuery", {&Service::graphQuery, Session::None}},
    };
    return entries;
}

const std::map<std::string, bool>& Service::operations() {
    // Built once from table(), so the two cannot disagree. Session::InRead counts as needing a
    // ticket as well: GetUserData maps to true, LoginWithEmail to false.
    static const std::map<std::string, bool> names = [] {
        std::map<std::string, bool> out;
        for (const auto& [name, entry] : table()) out[name] = entry.session != Session::None;
        return out;
    }();
    return names;
}

// A name missing from the list, an unknown one included, gives false, so in doubt an operation is
// treated as one that may write.
bool Service::onlyReads(std::string_view operation) {
    static constexpr std::string_view reads[] = {
        "GetUserData",   "FetchPlayerInventoryAndCurrencies", "GetLeaderboard",   "GetLeaderboardAroundPlayer",
        "GetFriendsLeaderboard", "GetFriendLeaderboardAroundPlayer", "GetServerTime", "GetAssetBundleURL",
        "GetCatalogItems"};
    for (const std::string_view r : reads)
        if (r == operation) return true;
    return false;
}

Service::Service(Store& store, ServiceSettings settings, Clock clock)
    : store_(store), ranks_(store), settings_(std::move(settings)), clock_(std::move(clock)) {
    // Reads settings_ and the store, so it runs in the body, once the members are built.
    seedCatalog();
}

// The reference points into the static table, so callers may hold it for as long as they like.
const Service::Entry& Service::entryOf(const std::string& operation) {
    const auto it = table().find(operation);
    if (it == table().end()) throw ServiceError(ErrorCode::UnknownOperation, "unknown operation " + operation);
    return it->second;
}

// The nesting check comes first and covers operations without a session too. A missing ticket is
// refused without asking the store. With Session::Checked the ticket is resolved to a player here;
// with Session::InRead playerId stays empty and the handler has to work from ticketDigest.
Service::Caller Service::callerFor(const Entry& entry, const Json& args, const CallContext& context) {
    if (!nestedWithin(args)) invalid("the request nests too deep");
    Caller caller;
    if (entry.session != Session::None) {
        if (context.sessionTicket.empty()) throw ServiceError(ErrorCode::NotAuthenticated, "no session ticket");
        caller.ticketDigest = tokenDigest(context.sessionTicket);
        if (entry.session == Session::Checked) caller.playerId = sessionPlayer(caller.ticketDigest);
    }
    caller.address = context.remoteAddress;
    return caller;
}

Json Service::call(const std::string& operation, const Json& args, const CallContext& context) {
    const Entry& entry = entryOf(operation);
    const Caller caller = callerFor(entry, args, context);
    // Replies are filed by player, so keeping one takes a session as well as a request key and a
    // changing operation. The operations in changesState are all Session::Checked in the table,
    // which is why caller.playerId is filled below; an InRead one would file its replies under an
    // empty id.
    const bool keepsReply =
        !context.requestKey.empty() && entry.session != Session::None && changesState(operation);
    if (!keepsReply) return (this->*entry.handler)(args, caller);
    const std::string key = replyKey(operation, context);
    // One reading of the clock serves both the lookup and the expiry. The clock counts
    // milliseconds and the setting seconds: 600 seconds give now + 600,000.
    const std::int64_t now = clock_();
    const std::int64_t expires = now + settings_.keptReplySeconds * 1000;
    // A kept text that does not parse counts as no reply at all, so the operation is then run.
    auto keptReply = [&]() -> std::optional<Json> {
        Json reply;
        if (const auto kept = store_.keptReply(caller.playerId, key, now); kept && parseJson(*kept, reply)) return reply;
        return std::nullopt;
    };
    // Invalid UTF-8 is written as replacement characters. The default handler would throw, and the
    // reply of a change already made could then not be kept.
    auto text = [](const Json& reply) { return reply.dump(-1, ' ', false, Json::error_handler_t::replace); };
    if (!madeOnceWithItsReply(operation)) {
        // Made again, these give the same result: the reply is kept after the change.
        if (auto kept = keptReply()) return std::move(*kept);
        Json reply = (this->*entry.handler)(args, caller);
        try {
            store_.keepReply(caller.playerId, key, text(reply), now, expires);
        } catch (const std::exception& e) {
            // The change is made: failing its reply now would have the client make it again.
            log(operation + ": the reply could not be kept under its request key: " + e.what());
        }
        return reply;
    }
    // Made twice, these would count twice: the change and its kept reply are one transaction,
    // so a crash between them, or the same key arriving at two servers at once, makes it once.
    struct KeptByAnother {};
    // Declared outside the transaction so that it outlives the commit. When the transaction is
    // undone it may still hold the handler's result, which is why the catch below overwrites it.
    std::optional<Json> reply;
    try {
        store_.atomically([&] {
            // The lookup sits inside the transaction so that check and change belong together.
            // When a reply is found, the handler is not run.
            if ((reply = keptReply())) return;
            reply = (this->*entry.handler)(args, caller);
            // A refusal by keepReply means the key has its reply already. It has to leave
            // atomically as an exception, since a plain return would let the change just made be
            // committed a second time.
            if (!store_.keepReply(caller.playerId, key, text(*reply), now, expires)) throw KeptByAnother{};
        });
    } catch (const KeptByAnother&) {
        // Undone: the call that kept its reply first made the change.
        reply = keptReply();
        if (!reply) throw ServiceError(ErrorCode::ServiceUnavailable, "the reply kept under the request key is gone");
    }
    return std::move(*reply);
}

std::string Service::replyKey(const std::string& operation, const CallContext& context) const {
    // The limit applies to the client's part alone, before the operation is put in front: key k1
    // becomes "AddUserCurrency k1". Both callers get here before making the change, so a key that
    // is too long changes nothing.
    if (context.requestKey.size() > settings_.maxRequestKeyBytes)
        invalid("the request key must have at most " + std::to_string(settings_.maxRequestKeyBytes) + " bytes");
    // The operation is part of the key, so one key reused for another change is not mistaken.
    return operation + " " + context.requestKey;
}

// Works in two stages: the caller's thread checks the request and prepares the update, then the
// store's batch applies it. It follows the same key rules as call(), and a repeat that slips past
// the lookup here writes the same values again.
void Service::updateUserDataInBatch(const Json& args, const CallContext& context, std::function<void(Outcome)> done) {
    static const std::string kOperation = "UpdateUserData";
    struct Change {
        std::string playerId;
        DataUpdate update;
        std::string key;  // the reply is kept under it, in the same write as the change
        std::int64_t nowMs = 0;
        bool kept = false;
    };
    // Shared between this call and the write callback, which runs after this function may have
    // returned. The callbacks also hold `this`, so the Service must outlive the batches it has
    // queued.
    auto change = std::make_shared<Change>();
    Outcome checked = guarded(kOperation, [&](Outcome& out) {
        const Caller caller = callerFor(entryOf(kOperation), args, context);
        change->playerId = caller.playerId;
        change->nowMs = clock_();
        if (!context.requestKey.empty()) {
            change->key = replyKey(kOperation, context);
            if (const auto kept = store_.keptReply(caller.playerId, change->key, change->nowMs);
                kept && parseJson(*kept, out.result)) {
                // Returning normally lets guarded() mark the outcome ok with the parsed reply in
                // it; the flag then keeps the change from being queued again.
                change->kept = true;
                return;
            }
        }
        change->update = dataUpdateFrom(args, caller);
        out.result = Json::object();
    });
    if (!checked.ok || change->kept) return done(std::move(checked));
    store_.writeInNextBatch(
        [this, change] {
            // The kept text "{}" must stay equal to the empty object sent as the reply, or a
            // repeat would be answered differently. Its expiry counts from the time of the check,
            // not from the commit.
            applyDataUpdate(change->playerId, change->update);
            if (!change->key.empty())
                store_.keepReply(change->playerId, change->key, "{}", change->nowMs,
                                 change->nowMs + settings_.keptReplySeconds * 1000);
        },
        [this, done = std::move(done)](const std::exception_ptr& failure) {
            // Rethrowing inside guarded() gives a failed batch the same error codes and log line
            // as a failure in handle().
            done(guarded(kOperation, [&](Outcome& out) {
                if (failure) std::rethrow_exception(failure);
                out.result = Json::object();
            }));
        });
}

// Consulted by call() after changesState, so a name listed here has no effect unless it is listed
// there too.
bool Service::madeOnceWithItsReply(const std::string& operation) {
    static const std::set<std::string> counting{"AddUserCurrency", "SubtractUserCurrency", "ExchangeUserCurrency",
                                                "UpdatePlayerStatistics"};
    return counting.count(operation) > 0;
}

bool Service::changesState(const std::string& operation) {
    static const std::set<std::string> changes{
        "AddUsernamePassword",    "LinkFacebookAccount",   "UpdateDisplayName", "UpdatePlayfabAvatarURL",
        "UpdateUserData",         "AddUserCurrency",       "SubtractUserCurrency", "ExchangeUserCurrency",
        "UpdatePlayerStatistics", "ExecuteCloudScript",
    };
    return changes.count(operation) > 0;
}

// The body fills out.result itself, and returning early still counts as success. Storage failures
// have their own handler because they alone carry a storageProblem for the outcome.
template <typename F>
Outcome Service::guarded(const std::string& operation, F&& body) noexcept {
    Outcome out;
    try {
        body(out);
        out.ok = true;
        return out;
    } catch (const StorageFailure& e) {
        out.errorCode = static_cast<int>(e.code());
        out.errorMessage = e.what();
        out.storage = e.storageProblem();
    } catch (const ServiceError& e) {
        out.errorCode = static_cast<int>(e.code());
        out.errorMessage = e.what();
    } catch (const std::exception& e) {
        out.errorCode = static_cast<int>(ErrorCode::ServiceUnavailable);
        out.errorMessage = std::string("service failure: ") + e.what();
    } catch (...) {
        out.errorCode = static_cast<int>(ErrorCode::ServiceUnavailable);
        out.errorMessage = "service failure";
    }
    // The logger is a function supplied from outside and may throw; letting that escape a noexcept
    // function would end the process.
    try {
        log(operation + " failed: " + std::to_string(out.errorCode) + " " + out.errorMessage);
    } catch (...) {
    }
    return out;
}

Outcome Service::handle(const std::string& operation, const Json& args, const CallContext& context) noexcept {
    return guarded(operation, [&](Outcome& out) { out.result = call(operation, args, context); });
}

Outcome Service::handleText(const std::string& operation, const Json& args, const CallContext& context,
                            std::string& text) noexcept {
    // The caller's buffer may already hold text. Its length is remembered so that a writer failing
    // halfway is cut back to exactly what was there before.
    const std::size_t start = text.size();
    Outcome out = guarded(operation, [&](Outcome&) {
        const Entry& entry = entryOf(operation);
        // Without a text writer the reply is built by call(), kept replies included. With one,
        // call() is bypassed, so an operation whose replies are kept by key must not be given a
        // text writer.
        if (!entry.text) return appendJsonText(text, call(operation, args, context));
        const Caller caller = callerFor(entry, args, context);
        (this->*entry.text)(args, caller, text);
    });
    if (!out.ok) text.resize(start);
    return out;
}

void Service::log(std::string_view line) const {
    // Until a logger is set, lines are dropped.
    if (logger_) logger_(line);
}

std::string Service::sessionPlayer(const std::string& ticketDigest) {
    auto player = store_.sessionPlayer(ticketDigest, clock_());
    // Unknown and expired tickets get the same answer, because the store returns no player for
    // either.
    if (!player) throw ServiceError(ErrorCode::NotAuthenticated, "the session ticket is unknown or expired");
    return std::move(*player);
}

void Service::checkTitle(const Json& args) const {
    const auto titleId = Args(args).optText("titleId");
    if (!titleId || *titleId != settings_.titleId) invalid("titleId does not name this title");
}

// The last step of the sign-in handlers. The plain ticket goes into the reply, while the store
// gets its digest, the same digest callerFor computes from later requests.
Json Service::signInReply(const PlayerRecord& player, bool newlyCreated) {
    const std::string ticket = randomToken();
    // Read once, so the expiry stored and the one told to the client are the same instant.
    const std::int64_t now = clock_();
    store_.putSession(tokenDigest(ticket), player.id, now + settings_.sessionLifetimeSeconds * 1000);
    Json reply = Json::object();
    reply["PlayFabId"] = player.id;
    reply["SessionTicket"] = ticket;
    reply["NewlyCreated"] = newlyCreated;
    reply["DisplayName"] = player.displayName;
    reply["SessionExpires"] = formatUtcMs(now + settings_.sessionLifetimeSeconds * 1000);
    log("sign-in of " + player.id + (newlyCreated ? " (new account)" : ""));
    return reply;
}

// Tries a random id and lets the store's conflict result decide what happens next, so no lookup is
// needed beforehand. `created` ends up false when the account returned was made by another
// request, and sign-in handlers pass it on as NewlyCreated.
PlayerRecord Service::createAccount(NewPlayer player, bool& created) {
    created = false;
    player.createdMs = clock_();
    player.balances = settings_.startingBalances;
    // The conflicts not handled below, such as an id already in use, lead to another attempt with
    // a new id; after eight the request fails.
    for (int attempt = 0; attempt < 8; ++attempt) {
        player.id = randomHexId(16);
        const Conflict c = store_.createPlayer(player);
        if (c == Conflict::None) {
            created = true;
            return *store_.playerById(player.id);
        }
        if (c == Conflict::Email) throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
        if (c == Conflict::DisplayName) throw ServiceError(ErrorCode::NameNotAvailable, "the name is taken");
        if (c == Conflict::Device || c == Conflict::Social) {
            // Another request created it first: that account is the one.
            auto existing = player.deviceId ? store_.playerByDevice(*player.deviceId)
                                            : store_.playerBySocial(*player.socialId);
            // If that account cannot be found after all, the loop tries to create it again.
            if (existing) return *existing;
        }
    }
    throw ServiceError(ErrorCode::ServiceUnavailable, "could not create the account");
}

std::string Service::createSocialIdentity(const std::string& firstName, const std::string& lastName,
                                          const std::string& email, const std::string& pictureUrl) {
    // An id already in the directory costs one of eight attempts.
    for (int attempt = 0; attempt < 8; ++attempt) {
        SocialIdentity identity{randomDecimalId(15), "", firstName, lastName, email, pictureUrl};
        if (store_.identityById(identity.id)) continue;
        store_.createIdentity(identity);
        return identity.id;
    }
    throw ServiceError(ErrorCode::ServiceUnavailable, "could not create the identity");
}

void Service::addSocialFriends(const std::string& identityA, const std::string& identityB) {
    if (identityA == identityB || !store_.identityById(identityA) || !store_.identityById(identityB))
        throw ServiceError(ErrorCode::NotFound, "both identities must exist and differ");
    store_.addFriendship(identityA, identityB);
}

// The version becomes part of the title data key, so it is checked first. seedCatalog looks under
// the same "catalog/" prefix, and the two must stay alike.
void Service::setCatalog(const std::string& version, const Json& items) {
    checkName(version, "catalogVersion");
    if (!items.is_array()) invalid("a catalog is an array of items");
    store_.setTitleData("catalog/" + version, items.dump());
}

std::vector<OutboxMail> Service::outbox() const {
    // Returns copies made under the lock; reading leaves the mail in the queue.
    std::lock_guard lock(outboxMutex_);
    return {outbox_.begin(), outbox_.end()};
}

void Service::queueMail(OutboxMail mail) {
    // Bounded: nobody may have come to read it, and a reset code is worth asking for again.
    constexpr std::size_t kMaxWaitingMail = 1000;
    std::lock_guard lock(outboxMutex_);
    // The id is taken under the same lock as the push, so queue order and id order agree. With
    // 1000 waiting, mail 1001 pushes out mail 1.
    mail.id = nextMailId_++;
    outbox_.push_back(std::move(mail));
    if (outbox_.size() > kMaxWaitingMail) outbox_.pop_front();
}

void Service::seedCatalog() {
    const std::string key = "catalog/" + settings_.defaultCatalogVersion;
    // A catalog already stored under the default version is left alone, so a restart does not
    // overwrite the operator's.
    if (store_.titleData(key)) return;
    // The promotional pack the game offers until the operator sets its own.
    Json item = Json::object();
    item["ItemId"] = "com.hollenbrook.tavrin.promooffer";
    item["ItemClass"] = "promo";
    item["CatalogVersion"] = settings_.defaultCatalogVersion;
    item["DisplayName"] = "Starter Pack";
    item["Description"] = "100 gems and 50,000 cash to get your first flip going.";
    item["VirtualCurrencyPrices"] = Json{{"RM", 499}};
    // The amounts appear again in the description above; change both together.
    item["CustomData"] = "gemsRewardAmount=100;cashRewardAmount=50000";
    item["IsTradable"] = true;
    item["IsStackable"] = false;
    item["ItemImageUrl"] = "promo_offer.png";
    setCatalog(settings_.defaultCatalogVersion, Json::array({item}));
}

}  // namespace backend
