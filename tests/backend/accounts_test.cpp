/*
 * Runs the backend's account operations against the stores in kStores: signing in by device or
 * e-mail, registering, recovering a password, sessions and display names. The tests send an
 * operation name with JSON arguments, check the answer or error code, and often look into the
 * store to see what was kept. A sign-in returns a ticket, which later calls pass along to act for
 * that player. Time and caller address are the fixture values nowMs and address, which tests
 * change by hand to reach expiry and limits. The last test walks the service's own operation list
 * to see which ones need a session.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "backend/secrets.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

class Accounts : public ServiceTest {
protected:
    // Returns the whole answer, so a caller can take the PlayFabId or the SessionTicket from it.
    Json signUp(const std::string& name, const std::string& email, const std::string& password) {
        return ok("SignUpWithEmail",
                  {{"titleId", "flipstead"}, {"username", name}, {"email", email}, {"password", password}});
    }
};
// Each TEST_P of Accounts runs once per entry of kStores, and storeName supplies the ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Stores, Accounts, kStores, storeName);

TEST_P(Accounts, DeviceSignInCreatesOnlyWhenAskedAndKeepsTheAccount) {
    const Json base = {{"titleId", "flipstead"}, {"deviceId", "dev-1"}, {"deviceModel", "pc"}, {"os", "Linux"}};
    Json noCreate = base;
    noCreate["createAccount"] = false;
    // Has to come before the creating call, while dev-1 is still unknown to the store.
    EXPECT_EQ(fails("SilentlyAuthenticate", noCreate), kAccountNotFound);

    Json create = base;
    create["createAccount"] = true;
    const Json first = ok("SilentlyAuthenticate", create);
    EXPECT_TRUE(first["NewlyCreated"].get<bool>());
    EXPECT_EQ(first["PlayFabId"].get<std::string>().size(), 16u);
    // At 6 bits a character, 256 bits need 42.67 characters, which makes 43 without padding.
    EXPECT_EQ(first["SessionTicket"].get<std::string>().size(), 43u);  // 256 random bits

    // The same arguments that were refused above now succeed, because the account exists. The
    // player id stays, but each sign-in gets a ticket of its own.
    const Json again = ok("SilentlyAuthenticate", noCreate);
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    EXPECT_EQ(again["PlayFabId"], first["PlayFabId"]);
    EXPECT_NE(again["SessionTicket"], first["SessionTicket"]);
}

TEST_P(Accounts, SignInsMustNameThisTitle) {
    // A missing title, a wrong one and one of the wrong type. The null entry stands for leaving
    // the key out.
    for (const Json& title : {Json(), Json("other"), Json(5)}) {
        Json args = {{"deviceId", "dev-1"}, {"createAccount", true}};
        if (!title.is_null()) args["titleId"] = title;
        EXPECT_EQ(fails("SilentlyAuthenticate", args), kInvalidParams) << title;
    }
}

TEST_P(Accounts, RegistrationAndEmailSignIn) {
    // Registered with capitals in the address and signed in below with small letters, so the
    // lookup must ignore case.
    const Json reg = signUp("Jonathan Smith", "Jon@Example.com", "secret-pw");
    EXPECT_TRUE(reg["NewlyCreated"].get<bool>());
    const std::string id = reg["PlayFabId"];
    EXPECT_EQ(store->playerById(id)->displayName, "Jonathan Smith");
    // Stored as an argon2id hash, never as the password.
    EXPECT_EQ(store->playerById(id)->passwordHash.rfind("$argon2id$", 0), 0u);

    const Json login = ok("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "secret-pw"}});
    EXPECT_EQ(login["PlayFabId"], id);
    EXPECT_FALSE(login["NewlyCreated"].get<bool>());

    struct Case {
        const char* what;
        Json args;
        int code;
    };
    // The wrong password differs in its last letter only. A malformed address or an empty password
    // counts as a bad parameter, not as an unknown account or a failed check.
    const Case cases[] = {
        {"wrong password", {{"email", "jon@example.com"}, {"password", "secret-px"}}, kInvalidCredentials},
        {"unknown e-mail", {{"email", "nobody@example.com"}, {"password", "secret-pw"}}, kAccountNotFound},
        {"malformed e-mail", {{"email", "jon.example.com"}, {"password", "secret-pw"}}, kInvalidParams},
        {"empty password", {{"email", "jon@example.com"}, {"password", ""}}, kInvalidParams},
    };
    for (const auto& c : cases) {
        Json args = c.args;
        args["titleId"] = "flipstead";
        EXPECT_EQ(fails("LoginWithEmail", args), c.code) << c.what;
    }
}

TEST_P(Accounts, RegistrationRefusals) {
    signUp("Jonathan Smith", "jon@example.com", "secret-pw");
    struct Case {
        const char* what;
        const char* name;
        const char* email;
        const char* password;
        int code;
    };
    // Apart from the fault named in its first column a row is acceptable, so the code can only
    // come from that fault. The long name has 26 letters, the short password 5 characters, and the
    // blank name is three spaces.
    const Case cases[] = {
        {"e-mail taken, other case", "Other Name", "JON@example.COM", "secret-pw", kEmailTaken},
        {"name taken, other case", "jonathan smith", "new@example.com", "secret-pw", kNameTaken},
        {"malformed e-mail", "Other Name", "new@", "secret-pw", kInvalidParams},
        {"short password", "Other Name", "new@example.com", "12345", kInvalidParams},
        {"blank name", "   ", "new@example.com", "secret-pw", kInvalidParams},
        {"name too long", "abcdefghijklmnopqrstuvwxyz", "new@example.com", "secret-pw", kInvalidParams},
        {"control character", "Bad\nName", "new@example.com", "secret-pw", kInvalidParams},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fails("SignUpWithEmail", {{"titleId", "flipstead"}, {"username", c.name}, {"email", c.email},
                                            {"password", c.password}}),
                  c.code)
            << c.what;
    // Five of the refused rows used this address, and none of them may leave an account behind.
    EXPECT_FALSE(store->playerByEmail("new@example.com"));
}

TEST_P(Accounts, PasswordRecoveryGoesToTheOutboxAndTheCodeWorksOnce) {
    signUp("Jonathan Smith", "jon@example.com", "secret-pw");
    EXPECT_EQ(fails("ForgotPassword", {{"titleId", "flipstead"}, {"email", "nobody@example.com"}}), kAccountNotFound);
    ok("ForgotPassword", {{"titleId", "flipstead"}, {"email", "jon@example.com"}});

    const auto mails = service->outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "jon@example.com");
    std::smatch m;
    // The code is found by its shape in the mail text: 43 characters of the URL-safe base64
    // alphabet.
    ASSERT_TRUE(std::regex_search(mails[0].body, m, std::regex("[A-Za-z0-9_-]{43}")));
    const std::string code = m.str();

    ok("ResetPassword", {{"token", code}, {"password", "new-secret"}});
    // The second use fails although the new password is acceptable, so the refusal is about the
    // spent code.
    EXPECT_EQ(fails("ResetPassword", {{"token", code}, {"password", "third-one"}}), kInvalidRecoveryToken);
    // The old password must stop working once the reset went through.
    EXPECT_EQ(fails("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "secret-pw"}}),
              kInvalidCredentials);
    ok("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "new-secret"}});
}

// The database holds e-mail addresses and password hashes; a reset code must not be readable
// from it, nor from its journal.
TEST_P(Accounts, RecoveryCodesAreKeptOnlyAsDigestsOnDisk) {
    if (GetParam() == StoreKind::Postgres) GTEST_SKIP() << "reads the SQLite file itself";
    const auto file = std::filesystem::temp_directory_path() / ("fs_recovery_" + std::to_string(::getpid()) + ".sqlite");
    // A run that was cut short may have left files behind. SQLite's companion files go too, or old
    // contents could mix with the new database.
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
    store = std::make_unique<SqliteStore>(file.string());
    // The new service works on the file store but still reads the fixture's nowMs through the
    // lambda.
    service = std::make_unique<Service>(*store, defaultSettings(), [this] { return nowMs; });
    signUp("Jonathan Smith", "jon@example.com", "secret-pw");
    ok("ForgotPassword", {{"titleId", "flipstead"}, {"email", "jon@example.com"}});
    std::smatch m;
    // A match result keeps iterators into the searched string, so the body is copied to a variable
    // that lives as long as m is used.
    const std::string body = service->outbox().at(0).body;
    ASSERT_TRUE(std::regex_search(body, m, std::regex("[A-Za-z0-9_-]{43}")));
    std::string onDisk;
    // In SQLite's write-ahead mode recent changes may sit in the -wal file and not yet in the main
    // one, so both are searched.
    for (const char* ext : {"", "-wal"}) {
        std::ifstream in(file.string() + ext, std::ios::binary);
        onDisk += std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Without this, files that could not be read would make the next check pass on empty text.
    EXPECT_GT(onDisk.size(), 0u);
    EXPECT_EQ(onDisk.find(m.str()), std::string::npos);
    // Finding the digest proves that the search covers the place where the code was recorded,
    // which gives the missing plain code its meaning.
    EXPECT_NE(onDisk.find(tokenDigest(m.str())), std::string::npos);
    // The service was built on the store and goes first; the files are removed after both are
    // gone.
    service.reset();
    store.reset();
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
}

TEST_P(Accounts, RecoveryCodesExpire) {
    signUp("Jonathan Smith", "jon@example.com", "secret-pw");
    ok("ForgotPassword", {{"titleId", "flipstead"}, {"email", "jon@example.com"}});
    std::smatch m;
    const std::string body = service->outbox().at(0).body;
    ASSERT_TRUE(std::regex_search(body, m, std::regex("[A-Za-z0-9_-]{43}")));
    // The lifetime is in seconds and the clock in milliseconds; the extra 1 puts the clock just
    // past the end.
    nowMs += service->settings().recoveryTokenLifetimeSeconds * 1000 + 1;
    EXPECT_EQ(fails("ResetPassword", {{"token", m.str()}, {"password", "new-secret"}}), kInvalidRecoveryToken);
}

TEST_P(Accounts, PasswordResetEndsEverySessionOfTheAccountOnly) {
    // Registration opens a session of its own, so together with the sign-in below the account has
    // two, and a third session belongs to another player.
    const std::string registered = signUp("Jonathan Smith", "jon@example.com", "secret-pw")["SessionTicket"];
    const Json login = {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "secret-pw"}};
    const std::string elsewhere = ok("LoginWithEmail", login)["SessionTicket"];
    const Session other = device("dev-other");

    ok("ForgotPassword", {{"titleId", "flipstead"}, {"email", "jon@example.com"}});
    std::smatch m;
    const std::string body = service->outbox().at(0).body;
    ASSERT_TRUE(std::regex_search(body, m, std::regex("[A-Za-z0-9_-]{43}")));
    ok("ResetPassword", {{"token", m.str()}, {"password", "new-secret"}});

    // Both of the account's tickets must be dead, including the one from registration that never
    // signed in by password.
    for (const std::string& ticket : {registered, elsewhere}) {
        EXPECT_EQ(fails("GetServerTime", {}, ticket), kNotAuthenticated);
        EXPECT_EQ(fails("GetUserData", {}, ticket), kNotAuthenticated);
    }
    ok("GetUserData", {}, other.ticket);
    ok("GetServerTime", {}, other.ticket);
    Json again = login;
    again["password"] = "new-secret";
    // The reset ends old sessions only: a new sign-in with the new password gets a working ticket.
    ok("GetServerTime", {}, ok("LoginWithEmail", again)["SessionTicket"]);
}

// Registering while signed in (by device, say) must keep the player's progress.
TEST_P(Accounts, RegistrationOfASignedInPlayerAddsTheEmailToItsOwnAccount) {
    const Session s = device("dev-1");
    // Leaves progress behind, a level and a spent amount, that the e-mail sign-in further down
    // must find again.
    ok("UpdateUserData", {{"data", {{"level", "7"}}}}, s.ticket);
    ok("SubtractUserCurrency", {{"amount", 1000}, {"currency", "CH"}}, s.ticket);

    const Json added = ok("AddUsernamePassword",
                          {{"username", "Jonathan"}, {"email", "Jon@Example.com"}, {"password", "secret-pw"}}, s.ticket);
    EXPECT_EQ(added["Username"], "Jonathan");
    EXPECT_EQ(store->playerById(s.playerId)->displayName, "Jonathan");
    ok("GetServerTime", {}, s.ticket);  // the running session goes on

    const Json login = ok("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "secret-pw"}});
    EXPECT_EQ(login["PlayFabId"], s.playerId);
    const std::string ticket = login["SessionTicket"];
    EXPECT_EQ(ok("GetUserData", {{"getKeys", nullptr}}, ticket)["Data"]["level"]["Value"], "7");
    // The 1000 spent in the device session is missing from a starting balance of 250000. A fresh
    // account would show the full amount.
    EXPECT_EQ(ok("FetchPlayerInventoryAndCurrencies", {}, ticket)["VirtualCurrency"]["CH"], 249000);
    EXPECT_EQ(device("dev-1").playerId, s.playerId);  // the device still reaches it
}

TEST_P(Accounts, AddingAnEmailSignInRefusals) {
    signUp("Taken Name", "taken@example.com", "secret-pw");
    const Session s = device("dev-1");
    struct Case {
        const char* what;
        const char* name;
        const char* email;
        const char* password;
        int code;
    };
    // The first row pairs a taken address with a free name and the second does the opposite, so
    // both must be checked before either is stored.
    const Case cases[] = {
        {"e-mail of another account", "Jonathan", "TAKEN@example.com", "secret-pw", kEmailTaken},
        {"name of another account", "taken name", "jon@example.com", "secret-pw", kNameTaken},
        {"malformed e-mail", "Jonathan", "jon@", "secret-pw", kInvalidParams},
        {"short password", "Jonathan", "jon@example.com", "12345", kInvalidParams},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fails("AddUsernamePassword", {{"username", c.name}, {"email", c.email}, {"password", c.password}},
                        s.ticket),
                  c.code)
            << c.what;
    // Four refusals later the account still has neither address nor name; a half-stored pair would
    // show up here.
    EXPECT_TRUE(store->playerById(s.playerId)->email.empty());
    EXPECT_TRUE(store->playerById(s.playerId)->displayName.empty());

    const Json good = {{"username", "Jonathan"}, {"email", "jon@example.com"}, {"password", "secret-pw"}};
    EXPECT_EQ(fails("AddUsernamePassword", good, ""), kNotAuthenticated);
    ok("AddUsernamePassword", good, s.ticket);
    // Keeps the player's own name and changes only the address, so the refusal is about already
    // having an e-mail sign-in.
    Json second = good;
    second["email"] = "other@example.com";
    EXPECT_EQ(fails("AddUsernamePassword", second, s.ticket), kAccountHasEmail);
    EXPECT_EQ(fails("AddUsernamePassword", good, s.ticket), kEmailTaken);  // its own address again
    EXPECT_EQ(store->playerById(s.playerId)->email, "jon@example.com");
}

TEST_P(Accounts, FailedEmailSignInsAreLimitedPerAccountAndPerAddress) {
    // Small limits keep the loops short, and the address limit lies above the account limit so
    // that each can be reached separately.
    ServiceSettings limits = defaultSettings();
    limits.maxFailedSignInsPerAccount = 3;
    limits.maxFailedSignInsPerAddress = 5;
    limits.failedSignInWindowSeconds = 600;
    rebuild(limits);
    signUp("Jonathan Smith", "jon@example.com", "secret-pw");
    signUp("Kim Park", "kim@example.com", "secret-pw");
    // Sets the caller's address for the attempt and returns the error code, where 0 stands for
    // success. The address stays set for later calls.
    auto login = [&](const char* email, const char* password, const char* from) {
        address = from;
        return fails("LoginWithEmail", {{"titleId", "flipstead"}, {"email", email}, {"password", password}});
    };

    // One account: the limit holds against the right password and from any address, and the
    // refusal tells when the oldest failure leaves the window.
    for (int i = 0; i < 3; ++i) {
        // The failures fall at 0, 1 and 2 minutes, and the loop leaves the clock at 3 minutes.
        EXPECT_EQ(login("jon@example.com", "guess", "10.0.0.1"), kInvalidCredentials);
        nowMs += 60'000;
    }
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.1"), kTooManySignIns);
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.2"), kTooManySignIns);
    // Calls the service directly because the message is wanted along with the code. The window is
    // 10 minutes and the oldest failure is 3 minutes old, which leaves the 7 minutes in the text.
    const Outcome refused = service->handle(
        "LoginWithEmail", {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "secret-pw"}},
        {"", "10.0.0.2"});
    EXPECT_EQ(refused.errorMessage, "Too many failed sign-ins. Wait 7 minutes.");
    EXPECT_EQ(login("kim@example.com", "secret-pw", "10.0.0.2"), 0);  // other accounts are not held

    // One millisecond short of the 10 minutes the oldest failure still counts. At exactly 10
    // minutes it drops out, leaving two failures, below the limit of 3.
    nowMs += 7 * 60'000 - 1;
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.2"), kTooManySignIns);
    nowMs += 1;
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.2"), 0);
    // A success starts the count again.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(login("jon@example.com", "guess", "10.0.0.2"), kInvalidCredentials);
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.2"), 0);
    // Two failures, a success and two more failures make four within the window. If the success
    // did not reset the count, the limit of 3 would be reached and the sign-in after this would be
    // refused.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(login("jon@example.com", "guess", "10.0.0.2"), kInvalidCredentials);
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.2"), 0);

    // One address: guesses over many accounts, unknown addresses among them, add up.
    nowMs += 600'000;
    EXPECT_EQ(login("nobody@example.com", "guess", "10.0.0.3"), kAccountNotFound);
    EXPECT_EQ(login("kim@example.com", "guess", "10.0.0.3"), kInvalidCredentials);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(login(("nobody" + std::to_string(i) + "@example.com").c_str(), "guess", "10.0.0.3"), kAccountNotFound);
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.3"), kTooManySignIns);
    EXPECT_EQ(login("jon@example.com", "secret-pw", "10.0.0.4"), 0);
}

TEST_P(Accounts, PasswordResetLiftsTheAccountsSignInLimit) {
    signUp("Jonathan Smith", "jon@example.com", "secret-pw");
    const Json wrong = {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "guess"}};
    // Counts up to the configured limit, so the test follows when the default changes.
    for (std::size_t i = 0; i < service->settings().maxFailedSignInsPerAccount; ++i)
        EXPECT_EQ(fails("LoginWithEmail", wrong), kInvalidCredentials);
    // This further attempt gets the limit's code in place of the wrong-password code, which shows
    // that the account is held before the reset.
    EXPECT_EQ(fails("LoginWithEmail", wrong), kTooManySignIns);

    ok("ForgotPassword", {{"titleId", "flipstead"}, {"email", "jon@example.com"}});
    std::smatch m;
    const std::string body = service->outbox().at(0).body;
    ASSERT_TRUE(std::regex_search(body, m, std::regex("[A-Za-z0-9_-]{43}")));
    // Has to clear the account's failures as well as change the password, or the right new
    // password would be refused like any other attempt.
    ok("ResetPassword", {{"token", m.str()}, {"password", "new-secret"}});
    address = "10.0.0.9";  // the guesses above also count against loopback
    ok("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "jon@example.com"}, {"password", "new-secret"}});
}

TEST_P(Accounts, SessionTicketsAreCheckedStoredHashedAndExpire) {
    const Session s = device("dev-1");
    EXPECT_EQ(fails("GetServerTime", {}, ""), kNotAuthenticated);
    EXPECT_EQ(fails("GetServerTime", {}, "not-a-ticket"), kNotAuthenticated);
    ok("GetServerTime", {}, s.ticket);

    EXPECT_FALSE(store->sessionPlayer(s.ticket, nowMs));  // only the digest is a key
    // The store knows a session by the digest of its ticket, so whoever reads the store does not
    // learn a ticket that can be used.
    EXPECT_EQ(store->sessionPlayer(tokenDigest(s.ticket), nowMs), s.playerId);

    // Exactly the lifetime is already too late; no extra millisecond is needed here.
    nowMs += service->settings().sessionLifetimeSeconds * 1000;
    EXPECT_EQ(fails("GetServerTime", {}, s.ticket), kNotAuthenticated);
}

TEST_P(Accounts, DisplayNameAndAvatar) {
    const Session a = device("dev-a");
    const Session b = device("dev-b");
    EXPECT_EQ(ok("UpdateDisplayName", {{"displayName", "Jonathan"}}, a.ticket)["DisplayName"], "Jonathan");
    // Names are compared without regard to case, so the capitals do not make it a different name.
    EXPECT_EQ(fails("UpdateDisplayName", {{"displayName", "JONATHAN"}}, b.ticket), kNameTaken);
    EXPECT_EQ(fails("UpdateDisplayName", {{"displayName", ""}}, b.ticket), kInvalidParams);
    ok("UpdateDisplayName", {{"displayName", "Jonathan"}}, a.ticket);  // keeping one's own name is fine
    ok("UpdatePlayfabAvatarURL", {{"url", "file:///pics/a.png"}}, a.ticket);
    EXPECT_EQ(store->playerById(a.playerId)->avatarUrl, "file:///pics/a.png");
}

TEST_P(Accounts, UnknownOperationsAndMistypedParameters) {
    const Session s = device("dev-1");
    EXPECT_EQ(fails("DropAllTables", {}, s.ticket), kUnknownOperation);
    // The amount is a string of digits and is refused, not converted to a number.
    EXPECT_EQ(fails("AddUserCurrency", {{"amount", "5"}, {"currency", "GM"}}, s.ticket), kInvalidParams);
    // A list in place of the argument object is a bad parameter, not a crash.
    EXPECT_EQ(fails("AddUserCurrency", Json::array({1, 2}), s.ticket), kInvalidParams);
    // The byte C3 opens a two-byte UTF-8 sequence, and 28 cannot continue one, so the name is not
    // valid text.
    EXPECT_EQ(fails("UpdateDisplayName", {{"displayName", std::string("\xC3\x28")}}, s.ticket), kInvalidParams);
    Json deep = 1;
    // Moving the value into the next list avoids copying the growing nest in each of the 100000
    // rounds.
    for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
    // Calls handle() directly, because the message has to show that the depth was the reason and
    // not some other bad parameter.
    const Outcome nested = service->handle("UpdateUserData", Json{{"data", std::move(deep)}}, {s.ticket, address});
    EXPECT_EQ(nested.errorCode, kInvalidParams);
    EXPECT_NE(nested.errorMessage.find("nests too deep"), std::string::npos) << nested.errorMessage;
}

}  // namespace
}  // namespace backend::testing

namespace backend::testing {
namespace {

// The instantiation above covers Accounts alone, so tests written on the base fixture need one of
// their own.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, kStores, storeName);

// Every operation that acts for a player refuses to run without a valid session.
TEST_P(ServiceTest, EveryPlayerOperationNeedsASession) {
    std::set<std::string> open;
    // The list comes from the service itself, so an operation added later is checked here without
    // a change to the loop.
    for (const auto& [operation, needsSession] : Service::operations()) {
        if (!needsSession) {
            open.insert(operation);
            continue;
        }
        // The arguments are empty, yet the expected code is about the session: that check has to
        // come before any look at the parameters. The first call sends no ticket and the second an
        // unknown one.
        EXPECT_EQ(fails(operation, Json::object(), ""), kNotAuthenticated) << operation;
        EXPECT_EQ(fails(operation, Json::object(), "x"), kNotAuthenticated) << operation;
    }
    // Only the ways in go without a session; the social ones check their own tokens.
    EXPECT_EQ(open, (std::set<std::string>{"ForgotPassword", "GraphQuery", "LoginPlayfabWithFacebook", "LoginWithEmail",
                                           "ResetPassword", "SignUpWithEmail", "SilentlyAuthenticate", "SocialSignIn"}));
}

}  // namespace
}  // namespace backend::testing
