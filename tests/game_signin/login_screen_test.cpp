/*
 * Starts the sign-in screen for differently prepared players and checks which requests go out,
 * which gateway flags end up set and whether the game moves on to loading. Preparation comes
 * before start(), since the automatic sign-in runs in the following frame and works from what is
 * stored. From there a start leads to the player data being requested, to the sign-in buttons or
 * to the name popup.
 */
#include <gtest/gtest.h>

#include <functional>

#include "signin_world.hpp"

namespace signintest {
namespace {

struct Flags {
    bool device, email, social;
};

struct Case {
    const char* name;
    // Runs on the new world before the screen exists, so it may fill stores, make accounts or
    // plant faults, but g.login is still null.
    std::function<void(SignInWorld&)> given;
    std::vector<std::string> signIns;
    bool loads;
    Flags flags;
    const char* logged;  // an error line the start leaves, or none
};

// The address goes to the prefs and the password to the secret store; a null password leaves the
// latter untouched, which is how a row gets an address alone.
void storeEmail(SignInWorld& g, const std::string& email, const char* password) {
    eng::Prefs::SetString("Email", email);
    if (password) g.secrets.set("Password", password);
}

// With updatedName 1 the stored token signs in by itself; with 0 the screen stops at the name
// popup.
void storeToken(SignInWorld& g, const std::string& token, int updatedName) {
    g.secrets.set("LTFBToken2", token);
    eng::Prefs::SetInt("UpdatedUName", updatedName);
}

// The rows show the order of choice: token, then e-mail, then device. A refusal is logged and
// followed by the device sign-in, so a refused e-mail expects two requests, one error line and the
// device flag alone.
TEST(LoginScreen, SignsInByItselfWithWhatIsStoredAndFallsBackToTheDevice) {
    const std::vector<Case> cases{
        {"fresh player", [](SignInWorld&) {}, {"SilentlyAuthenticate"}, true, {true, false, false}, nullptr},
        {"stored e-mail and password",
         [](SignInWorld& g) {
             g.makeEmailAccount("kim@example.com", "longsecret");
             storeEmail(g, "kim@example.com", "longsecret");
         },
         {"LoginWithEmail"}, true, {false, true, false}, nullptr},
        {"stored e-mail refused by the backend",
         [](SignInWorld& g) {
             // The account exists here, so the refusal comes from the planted fault; the next row
             // reaches a refusal with no account at all.
             g.makeEmailAccount("kim@example.com", "longsecret");
             storeEmail(g, "kim@example.com", "longsecret");
             g.backend.faults().add("LoginWithEmail", 1123, "service down");
         },
         {"LoginWithEmail", "SilentlyAuthenticate"}, true, {true, false, false},
         "LoginWithEmailFailed error: service down"},
        {"stored e-mail of no account",
         [](SignInWorld& g) { storeEmail(g, "gone@example.com", "longsecret"); },
         {"LoginWithEmail", "SilentlyAuthenticate"}, true, {true, false, false},
         "LoginWithEmailFailed error: no account for this e-mail address"},
        {"stored token",
         [](SignInWorld& g) {
             storeToken(g, g.socialToken(), 1);
             storeEmail(g, "kim@example.com", "longsecret");  // the token comes first
         },
         {"LoginPlayfabWithFacebook"}, true, {false, false, true}, nullptr},
        {"stored token refused", [](SignInWorld& g) { storeToken(g, "stale-token", 1); },
         {"LoginPlayfabWithFacebook", "SilentlyAuthenticate"}, true, {true, false, false},
         "LoginPlayfabWithFacebookFailed error: the access token is unknown or expired"},
        {"stored empty token", [](SignInWorld& g) { storeToken(g, "", 1); }, {"SilentlyAuthenticate"}, true,
         {true, false, false}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInWorld g("signin-auto");
        c.given(g);
        // Drops whatever the preparation sent, leaving the screen's own requests to be counted.
        g.client.sent.clear();
        g.start();
        ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
        g.settle();
        EXPECT_EQ(g.signIns(), c.signIns);
        EXPECT_EQ(g.gateway->isDeviceAuth, c.flags.device);
        EXPECT_EQ(g.gateway->isLoggedInWithEmail, c.flags.email);
        EXPECT_EQ(g.gateway->isLoggedInWithFacebook, c.flags.social);
        EXPECT_FALSE(g.login->connectingPopup->activeSelf());
        EXPECT_FALSE(g.buttonsShown());
        EXPECT_FALSE(g.namePopup->activeSelf());
        if (c.logged) {
            EXPECT_TRUE(eng::Log::contains(c.logged, eng::LogLevel::Error)) << c.logged;
        } else {
            // Each error line expected in the table contains this text, so its absence rules them
            // all out.
            EXPECT_FALSE(g.mentioned("error: "));
        }
        EXPECT_TRUE(g.noSecretInLog({"longsecret", g.backend.sessionTicket(), g.secrets.get("LTFBToken2").value_or("")}));
    }
}

// An address stored without a password sends nothing at all, not even the device request a fresh
// player gets; the screen shows its buttons instead.
TEST(LoginScreen, StopsOnTheScreenWhenItCannotSignIn) {
    const std::vector<Case> cases{
        {"stored e-mail without a password", [](SignInWorld& g) { storeEmail(g, "kim@example.com", nullptr); }, {},
         false, {}, nullptr},
        {"stored empty e-mail", [](SignInWorld& g) { storeEmail(g, "", "longsecret"); }, {}, false, {}, nullptr},
        {"device sign-in refused", [](SignInWorld& g) { g.backend.faults().add("SilentlyAuthenticate", 1123, "down"); },
         {"SilentlyAuthenticate"}, false, {}, "SilentAuth error: down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInWorld g("signin-stays");
        c.given(g);
        g.client.sent.clear();
        g.start();
        ASSERT_TRUE(g.runUntil([&] { return g.buttonsShown(); }));
        // The buttons alone don't prove that the start has ended, so a further second gives a late
        // request or load the chance to show.
        g.runFor(1);
        g.settle();
        EXPECT_EQ(g.signIns(), c.signIns);
        EXPECT_FALSE(g.loadingStarted());
        EXPECT_FALSE(g.gateway->isDeviceAuth || g.gateway->isLoggedInWithEmail || g.gateway->isLoggedInWithFacebook);
        EXPECT_FALSE(g.login->connectingPopup->activeSelf());
        if (c.logged) {
            EXPECT_TRUE(eng::Log::contains(c.logged, eng::LogLevel::Error));
        }
    }
}

TEST(LoginScreen, StoredTokenWithoutAChosenNameOnlyShowsTheNamePopup) {
    SignInWorld g("signin-name");
    storeToken(g, g.socialToken(), 0);
    g.client.sent.clear();
    g.start();
    g.runFor(1);
    g.settle();
    EXPECT_TRUE(g.namePopup->activeSelf());
    EXPECT_TRUE(g.signIns().empty());
    EXPECT_FALSE(g.loadingStarted());
    EXPECT_FALSE(g.login->connectingPopup->activeSelf());
}

TEST(LoginScreen, DeviceSignInKeepsTheSessionInTheGatewayAndShowsConnectingMeanwhile) {
    SignInWorld g("signin-device");
    g.backend.faults().add("SilentlyAuthenticate", 0, "", 1, 0.5);  // a late answer
    g.start();
    // One frame sets the sign-in going, and the delayed answer keeps the popup up long enough to
    // be seen.
    g.world.frame(1.0 / 30);
    EXPECT_TRUE(g.login->connectingPopup->activeSelf());
    ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
    EXPECT_FALSE(g.login->connectingPopup->activeSelf());
    // Checked separately because two empty tickets would also compare equal below.
    EXPECT_FALSE(g.gateway->playFabSessionTicket.empty());
    EXPECT_EQ(g.gateway->playFabSessionTicket, g.backend.sessionTicket());
    EXPECT_EQ(g.gateway->playFabSilentId, g.backend.playerId());
    ASSERT_TRUE(g.runUntil([] { return eng::Log::contains("Fetch Success"); }));
}

TEST(LoginScreen, StoredTokenSignInLoadsTheCachedProfilePicture) {
    SignInWorld g("signin-picture");
    std::filesystem::create_directories(g.dir / "data" / "Save");
    // Written before start() so the sign-in can find it; the width of 50 is what the test
    // recognises the picture by.
    gametest::writeFile(g.dir / "data" / "Save" / "FBME", gametest::pngBytes(50, 40));
    storeToken(g, g.socialToken(), 1);
    g.start();
    ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
    EXPECT_EQ(g.gateway->_profilePic.name, "FBME");
    EXPECT_EQ(g.gateway->profilePicture.width, 50);
}

TEST(LoginScreen, SocialButtonSignsInAndTheSuccessPanelLeadsToLoading) {
    SignInWorld g("signin-social-button");
    g.backend.faults().add("SilentlyAuthenticate", 1123, "down");  // the player signs in by hand
    g.start();
    ASSERT_TRUE(g.runUntil([&] { return g.buttonsShown(); }));
    g.login->SignInWithFacebook();
    // ConnectionPopup belongs to the button's sign-in and is a different object from
    // connectingPopup, which the automatic sign-in shows.
    EXPECT_TRUE(g.login->ConnectionPopup->activeSelf());
    ASSERT_TRUE(g.runUntil([&] { return g.login->FBConnectionSuccess->activeSelf(); }));
    EXPECT_FALSE(g.login->ConnectionPopup->activeSelf());
    EXPECT_TRUE(g.gateway->isLoggedInWithFacebook);
    EXPECT_FALSE(g.loadingStarted());
    g.login->FBSuccessAuto();
    ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
    // Kept under the key that storeToken() fills, so a later start can find it.
    EXPECT_EQ(g.secrets.get("LTFBToken2").value_or(""), g.social.accessToken());
}

TEST(LoginScreen, OnlyADeviceOnlyPlayerIsAskedToUpgrade) {
    struct Start {
        const char* name;
        std::function<void(SignInWorld&)> given;
        bool upgrade;
    };
    for (const Start& c : {Start{"device", [](SignInWorld&) {}, true},
                           Start{"e-mail",
                                 [](SignInWorld& g) {
                                     g.makeEmailAccount("kim@example.com", "longsecret");
                                     storeEmail(g, "kim@example.com", "longsecret");
                                 },
                                 false},
                           Start{"social", [](SignInWorld& g) { storeToken(g, g.socialToken(), 1); }, false}}) {
        SCOPED_TRACE(c.name);
        SignInWorld g("signin-upgrade");
        c.given(g);
        g.start();
        ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
        // Added only after sign-in has led to loading, and asked at once without a frame in
        // between, so the answer rests on the state the sign-in left.
        auto* screen = g.world.createObject("AccountUpgrade")->AddComponent<game::AccountUpgradeScreen>();
        EXPECT_EQ(screen->ShouldUpgradeAccount(), c.upgrade);
    }
}

}  // namespace
}  // namespace signintest
