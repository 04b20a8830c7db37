/*
 * Taps and types through the Start scene as a player would, then checks which objects are visible,
 * what was logged, what the gateway holds and which secret was stored. Both tests make the silent
 * sign-in fail before the scene loads, which leaves the login buttons as the way in. One then
 * registers by email and the other signs in through the social button, and both end when loading
 * starts. Objects are found by paths built on kLogin and kPopups, so renaming a node in the scene
 * breaks them.
 */
#include <gtest/gtest.h>

#include "signin_world.hpp"

namespace signintest {
namespace {

// The game's own first scene on the sign-in world, driven by taps.
struct StartScene : SignInWorld {
    explicit StartScene(const std::string& name) : SignInWorld(name) { useGameAssets(); }
    // login stays null until this has run. Backend faults have to be added before the call,
    // because the scene makes its silent attempt once it is loaded.
    void load() {
        world.loadSceneNow("Start");
        login = world.FindObjectOfType<game::LoginScreen>(true);
    }
};

const std::string kLogin = "/Start/Canvas/LoginCanvas";
const std::string kPopups = kLogin + "/Popups/";

TEST(SignInScene, NewPlayerWithoutConnectionRegistersByEmailThroughTheScreens) {
    StartScene g("signin-scene");
    g.backend.faults().add("SilentlyAuthenticate", 1123, "down");
    g.load();
    ASSERT_NE(g.login, nullptr);
    // EXPECT rather than ASSERT, so one reference left unset in the scene does not hide the state
    // of the others.
    for (auto* ref : {g.login->EmailSignUpButton.get(), g.login->SignInWithFacebookButton.get(),
                      g.login->connectingPopup.get(), g.login->ConnectionPopup.get(),
                      g.login->FBConnectionSuccess.get(), g.login->signUpPopup.get()})
        EXPECT_NE(ref, nullptr);
    ASSERT_TRUE(g.runUntil([&] { return g.login->EmailSignUpButton->activeSelf(); }));
    EXPECT_TRUE(g.logged("SilentAuth error: down"));

    EXPECT_EQ(g.tap(kLogin + "/LoginButtons/EmailSignUpButton"), kLogin + "/LoginButtons/EmailSignUpButton");
    g.runFor(0.5);
    ASSERT_TRUE(g.world.find(kPopups + "SignUpPopup")->activeSelf());
    // The five letters of "Jonas" bring up the hint and the eight of "Jonathan" clear it, so both
    // sides of the length rule are covered.
    EXPECT_TRUE(g.type(kPopups + "SignUpPopup/Window/UserNameInput", "Jonas"));
    EXPECT_TRUE(g.world.find(kPopups + "SignUpPopup/Window/UserNameShort")->activeSelf());
    EXPECT_TRUE(g.type(kPopups + "SignUpPopup/Window/UserNameInput", "Jonathan"));
    EXPECT_TRUE(g.type(kPopups + "SignUpPopup/Window/EmailInput", "jon@example.com"));
    EXPECT_TRUE(g.type(kPopups + "SignUpPopup/Window/PasswordInput", "longsecret"));
    EXPECT_FALSE(g.world.find(kPopups + "SignUpPopup/Window/UserNameShort")->activeSelf());
    g.tap(kPopups + "SignUpPopup/Window/SubmitButton");
    ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
    EXPECT_TRUE(g.gateway->isLoggedInWithEmail);
    g.runFor(0.5);
    EXPECT_FALSE(g.world.find(kPopups + "SignUpPopup")->activeSelf());
    EXPECT_FALSE(g.world.find(kPopups + "ConnectionPopup")->activeSelf());
    // value_or turns a missing secret into an empty string, which fails the comparison instead of
    // throwing.
    EXPECT_EQ(g.secrets.get("Password").value_or(""), "longsecret");
    EXPECT_FALSE(eng::Log::mentions("Exception", eng::LogLevel::Error));
}

TEST(SignInScene, SocialSignInFromTheButtonContinuesToLoadingFromTheSuccessPanel) {
    StartScene g("signin-scene-social");
    g.backend.faults().add("SilentlyAuthenticate", 1123, "down");
    g.load();
    g.gateway->LoginCanvas = g.world.find(kLogin);
    ASSERT_TRUE(g.runUntil([&] { return g.login->SignInWithFacebookButton->activeSelf(); }));
    g.tap(kLogin + "/LoginButtons/SignInWithFacebookButton");
    // Nothing is run between the tap and this check: the popup has to be up by the time tap()
    // returns.
    EXPECT_TRUE(g.world.find(kPopups + "ConnectionPopup")->activeSelf());
    ASSERT_TRUE(g.runUntil([&] { return g.world.find(kPopups + "FBConnectionSuccess")->activeSelf(); }));
    g.runFor(0.5);
    EXPECT_EQ(g.tap(kPopups + "FBConnectionSuccess/Window/ContinueButton"),
              kPopups + "FBConnectionSuccess/Window/ContinueButton");
    ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
    g.runFor(0.5);
    EXPECT_FALSE(g.world.find(kPopups + "FBConnectionSuccess")->activeSelf());
}

}  // namespace
}  // namespace signintest
