// Accounts: device, e-mail and social sign-in, registration, recovery, profile fields.
#include <algorithm>

#include "backend/args.hpp"
#include "backend/secrets.hpp"
#include "backend/service.hpp"
#include "backend/validation.hpp"

namespace backend {

// An existing account wins whatever createAccount says; the flag matters when the device is
// unknown. If two first requests of one device race, createAccount gives the loser the winner's
// account, and `created` keeps NewlyCreated false for it.
Json Service::silentlyAuthenticate(const Json& args, const Caller&) {
    checkTitle(args);
    const Args a(args);
    const std::string deviceId = a.text("deviceId");
    if (deviceId.empty() || deviceId.size() > settings_.maxDeviceIdBytes)
        invalid("deviceId must have 1 to " + std::to_string(settings_.maxDeviceIdBytes) + " bytes");
    // The results of these two reads are dropped: neither value becomes part of the account.
    a.optText("deviceModel");
    a.optText("os");
    if (auto player = store_.playerByDevice(deviceId)) return signInReply(*player, false);
    if (!a.flag("createAccount", false)) throw ServiceError(ErrorCode::AccountNotFound, "no account for this device");
    NewPlayer fresh;
    fresh.deviceId = deviceId;
    bool created = false;
    const PlayerRecord player = createAccount(fresh, created);
    return signInReply(player, created);
}

// Counts the failures of one scope inside a sliding window and throws once the limit is reached.
// It records nothing itself; noteSignInFailure does that after a failed attempt.
void Service::checkSignInLimit(const std::string& scope, std::size_t limit) {
    const std::int64_t window = settings_.failedSignInWindowSeconds * 1000;
    const std::int64_t now = clock_();
    const auto failures = store_.signInFailuresAfter(scope, now - window);
    // A limit of 0 turns the check off. The size test also guards the index below, which would
    // wrap around with fewer failures than the limit. That index relies on the store returning
    // failures oldest first: with limit 5 and 7 failures it picks number 2, and once that one
    // leaves the window 4 remain, one below the limit.
    if (limit == 0 || failures.size() < limit) return;
    // Free again once enough of the failures have left the window.
    const std::int64_t waitMs = failures[failures.size() - limit] + window - now;
    // Rounds up, so that the wait named is long enough: 61,000 ms becomes 120,999 / 60,000 = 2
    // minutes. The lower bound keeps the message from saying 0.
    const std::int64_t minutes = std::max<std::int64_t>(1, (waitMs + 59'999) / 60'000);
    throw ServiceError(ErrorCode::TooManySignInAttempts,
                       "Too many failed sign-ins. Wait " + std::to_string(minutes) +
                           (minutes == 1 ? " minute." : " minutes."));
}

// Passes the store the same window start that checkSignInLimit uses, so both work with one period.
void Service::noteSignInFailure(const std::string& scope) {
    const std::int64_t now = clock_();
    store_.addSignInFailure(scope, now, now - settings_.failedSignInWindowSeconds * 1000);
}

namespace {
// The prefixes keep accounts and addresses apart, since both kinds of scope go through the same
// failure calls.
std::string accountScope(const std::string& playerId) { return "player:" + playerId; }
std::string addressScope(const std::string& address) { return "address:" + address; }

// What an e-mail registration brings, each field checked.
struct Registration {
    std::string email, username, password;
};

// Shared by sign-up and by adding an e-mail sign-in, so both accept the same input. It throws at
// the first field that fails and does not touch the store.
Registration readRegistration(const ServiceSettings& settings, const Json& args) {
    const Args a(args);
    Registration r{a.text("email"), a.text("username"), {}};
    const auto password = a.find("password");
    checkEmail(r.email);
    checkDisplayName(settings, r.username);
    if (!password || !password->is_string()) invalid("password is required");
    r.password = password->get<std::string>();
    checkPassword(settings, r.password);
    return r;
}

// The one place where the hashing settings are applied, for registration and reset alike.
std::string hashWithSettings(const ServiceSettings& settings, const std::string& password) {
    return hashPassword(password, settings.passwordHashStrength, settings.passwordOpsLimit, settings.passwordMemLimit);
}
}  // namespace

// The order is address limit, account lookup, account limit, then password. The account's limit
// has to wait for the lookup because its scope is the player id. While either limit holds, even
// the right password is refused.
Json Service::loginWithEmail(const Json& args, const Caller& caller) {
    checkTitle(args);
    const Args a(args);
    const std::string email = a.text("email");
    const auto password = a.find("password");
    checkEmail(email);
    // A malformed request ends here and is not counted as a failed sign-in.
    if (!password || !password->is_string() || password->get<std::string>().empty()) invalid("password is required");
    // Limits are checked before any hashing, so a guesser also costs us nothing past them.
    const std::string fromAddress = addressScope(caller.address);
    checkSignInLimit(fromAddress, settings_.maxFailedSignInsPerAddress);
    const auto player = store_.playerByEmail(email);
    if (!player) {
        noteSignInFailure(fromAddress);  // probing for addresses counts too
        throw ServiceError(ErrorCode::AccountNotFound, "no account for this e-mail address");
    }
    const std::string ofAccount = accountScope(player->id);
    checkSignInLimit(ofAccount, settings_.maxFailedSignInsPerAccount);
    // An account made by device or social sign-in has no password hash. It is refused like a wrong
    // password, and the empty hash does not reach verifyPassword.
    if (player->passwordHash.empty() || !verifyPassword(password->get<std::string>(), player->passwordHash)) {
        noteSignInFailure(fromAddress);
        noteSignInFailure(ofAccount);
        throw ServiceError(ErrorCode::InvalidCredentials, "the e-mail address or the password is wrong");
    }
    // The failures of the address stay, so signing in to one account does not wipe out guesses
    // made at others from the same place.
    store_.clearSignInFailures(ofAccount);
    return signInReply(*player, false);
}

Json Service::signUpWithEmail(const Json& args, const Caller&) {
    checkTitle(args);
    const Registration r = readRegistration(settings_, args);
    // Cheap checks first so a taken address costs no hashing.
    if (store_.playerByEmail(r.email))
        throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
    // Neither a device nor a social identity is set, so this account can be reached by e-mail
    // until one is linked. Should the address be taken between the lookup above and createAccount,
    // the store's conflict gives the same error.
    NewPlayer fresh;
    fresh.email = r.email;
    fresh.displayName = r.username;
    fresh.passwordHash = hashWithSettings(settings_, r.password);
    bool created = false;
    const PlayerRecord player = createAccount(fresh, created);
    return signInReply(player, created);
}

// Registration of a player who is signed in already (by device, say): the same account gets
// the e-mail sign-in, so nothing it has is left behind on another account.
Json Service::addUsernamePassword(const Json& args, const Caller& caller) {
    const Registration r = readRegistration(settings_, args);
    // A taken address first, the account's own included: the sign-up screen shows that one.
    if (store_.playerByEmail(r.email))
        throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
    const auto me = store_.playerById(caller.playerId);
    // Keeps a second registration from replacing the address and password the account already has.
    if (me && !me->email.empty())
        throw ServiceError(ErrorCode::AccountHasEmail, "this account already signs in with an e-mail address");
    // Hashing is the costly step, so it comes after the refusals that a lookup can decide.
    const std::string hash = hashWithSettings(settings_, r.password);
    // The store has the last word, as address or name may have been taken since the lookups.
    // Conflicts other than the name are reported as a taken address.
    switch (store_.addEmailSignIn(caller.playerId, r.email, hash, r.username)) {
        case Conflict::None: break;
        case Conflict::DisplayName: throw ServiceError(ErrorCode::NameNotAvailable, "the name is taken");
        default: throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
    }
    log("e-mail sign-in added to " + caller.playerId);
    return Json{{"Username", r.username}};
}

// The code exists in plain form in the queued mail alone; the store gets its digest, and neither
// the reply nor the log line contains it.
Json Service::forgotPassword(const Json& args, const Caller&) {
    checkTitle(args);
    const std::string email = Args(args).text("email");
    checkEmail(email);
    const auto player = store_.playerByEmail(email);
    if (!player) throw ServiceError(ErrorCode::AccountNotFound, "no account for this e-mail address");
    const std::string token = randomToken();
    const std::int64_t now = clock_();
    // The lifetime is in seconds: 1800 becomes 1,800,000 ms here and "30 minutes" in the mail. The
    // mail's division drops the remainder, so whole minutes suit the setting best.
    store_.putRecoveryToken(tokenDigest(token), player->id, now + settings_.recoveryTokenLifetimeSeconds * 1000);
    OutboxMail mail;
    // Sent to the address on the account, not to the text of the request.
    mail.to = player->email;
    mail.from = settings_.mailFrom;
    mail.subject = "Reset your password";
    mail.body = "Someone asked to reset the password of your account. If it was you, use this code within " +
                std::to_string(settings_.recoveryTokenLifetimeSeconds / 60) + " minutes:\n\n" + token +
                "\n\nIf it was not you, ignore this mail.";
    mail.createdMs = now;
    queueMail(std::move(mail));
    log("recovery mail queued for " + player->id);
    return Json::object();
}

Json Service::resetPassword(const Json& args, const Caller&) {
    const Args a(args);
    const std::string token = a.text("token");
    const auto password = a.find("password");
    if (!password || !password->is_string()) invalid("password is required");
    // Checked before the code is taken, so a password that breaks the rules leaves the code
    // untouched for another try.
    checkPassword(settings_, password->get<std::string>());
    const auto player = store_.takeRecoveryToken(tokenDigest(token), clock_());
    if (!player) throw ServiceError(ErrorCode::InvalidRecoveryToken, "the recovery code is unknown or expired");
    // Ends every session: whoever knew the old password is signed out too.
    store_.setPasswordHash(*player, hashWithSettings(settings_, password->get<std::string>()));
    // Lets the player sign in at once with the new password even if the old one had run into the
    // account's limit. The limit of the address is not lifted. No ticket is returned, so a normal
    // sign-in has to follow.
    store_.clearSignInFailures(accountScope(*player));
    return Json::object();
}

// Resolves a token to an identity id by its digest, for both social sign-in and linking. Either
// path is refused here before it looks at player accounts.
std::string Service::identityFromToken(const std::string& accessToken) {
    if (accessToken.empty()) throw ServiceError(ErrorCode::InvalidSocialToken, "no access token");
    auto identity = store_.socialTokenIdentity(tokenDigest(accessToken), clock_());
    if (!identity) throw ServiceError(ErrorCode::InvalidSocialToken, "the access token is unknown or expired");
    return *identity;
}

// Follows the same path as silentlyAuthenticate, with the identity behind the token in place of
// the device id.
Json Service::loginWithSocial(const Json& args, const Caller&) {
    checkTitle(args);
    const Args a(args);
    const std::string identity = identityFromToken(a.text("accessToken"));
    if (auto player = store_.playerBySocial(identity)) return signInReply(*player, false);
    if (!a.flag("createAccount", false))
        throw ServiceError(ErrorCode::AccountNotFound, "no account is linked to this identity");
    NewPlayer fresh;
    fresh.socialId = identity;
    bool created = false;
    const PlayerRecord player = createAccount(fresh, created);
    return signInReply(player, created);
}

Json Service::linkSocial(const Json& args, const Caller& caller) {
    const Args a(args);
    const std::string identity = identityFromToken(a.text("accessToken"));
    // forceLink counts as false when absent. It is handed to the store, which decides about an
    // identity linked elsewhere; here Conflict::Social alone becomes a refusal.
    if (store_.linkSocial(caller.playerId, identity, a.flag("forceLink", false)) == Conflict::Social)
        throw ServiceError(ErrorCode::SocialAccountAlreadyLinked, "the identity is linked to another account");
    return Json::object();
}

Json Service::updateDisplayName(const Json& args, const Caller& caller) {
    const std::string name = Args(args).text("displayName");
    checkDisplayName(settings_, name);
    // There is no lookup beforehand: the write itself reports a taken name, so two players asking
    // for one name are settled by the store.
    if (store_.setDisplayName(caller.playerId, name) != Conflict::None)
        throw ServiceError(ErrorCode::NameNotAvailable, "the name is taken");
    return Json{{"DisplayName", name}};
}

Json Service::updateAvatarUrl(const Json& args, const Caller& caller) {
    const std::string url = Args(args).text("url");
    // Must come before the write, as the URL is stored just as it was sent.
    checkUrl(settings_, url, "url");
    store_.setAvatarUrl(caller.playerId, url);
    return Json::object();
}

}  // namespace backend
