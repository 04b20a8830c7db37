/*
 * Runs the account popups against a test backend: registering, signing in, recovering a password,
 * choosing a name, editing the profile and linking the social network. Popups builds the screens
 * by hand, wires them to each other and keeps them hidden. The tests then type through the
 * OnEntered methods, submit, and run the world until an indicator, a popup or the sign-in state
 * changes. Failures come from real refusals or from faults added to the backend for one call.
 * Account state is shared through the gateway, the preferences and the secret store, so several
 * tests check those besides the screen.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/profile/email_sent_popup.hpp"
#include "game/profile/fb_game_invite.hpp"
#include "game/profile/fb_success_popup.hpp"
#include "game/profile/forgot_password_popup.hpp"
#include "game/profile/game_center_manager.hpp"
#include "game/profile/sign_in_popup.hpp"
#include "game/profile/sign_up_popup.hpp"
#include "game/profile/update_empty_name.hpp"
#include "game/profile/update_info_popup.hpp"
#include "game/services/internet_check.hpp"
#include "signin_world.hpp"

namespace signintest {
namespace {

// A signed-in game with the account screens, each popup hidden with its indicators.
struct Popups {
    // Signs in before any popup exists. Passing false leaves the player signed out, for a test
    // that has to prepare stored state before the first sign-in.
    explicit Popups(SignInWorld& w, bool signIn = true) : g(w) {
        if (signIn) g.signInByDevice();
        eng::Object* probeObject = g.world.createObject("InternetCheck");
        noInternet = hidden(probeObject, "NoInternetPopup");
        probeObject->AddComponent<game::InternetCheck>()->NoInternetPopup = noInternet;

        eng::Object* upgradeObject = g.world.createObject("AccountUpgrade");
        upgrade = upgradeObject->AddComponent<game::AccountUpgradeScreen>();
        upgrade->saveAccPrompt = hidden(upgradeObject, "saveAccPrompt");
        upgrade->accountAccPrompt = hidden(upgradeObject, "accountAccPrompt");
        upgrade->leaderBoardAccPrompt = hidden(upgradeObject, "leaderBoardAccPrompt");
        upgrade->fbConnecting = hidden(upgradeObject, "fbConnecting");
        upgrade->fbSuccess = hidden(upgradeObject, "fbSuccess");
        upgrade->playerNameField = hidden(upgradeObject, "playerName")->AddComponent<eng::Text>();
        // The screen that an account prompt keeps back. Tests hand it to the upgrade screen and
        // expect it to appear once the account is settled.
        heldBack = hidden(upgradeObject, "Portfolio");

        signUp = popup<game::SignUpPopup>("SignUpPopup");
        // Each entry pairs a field of the popup with the name of its indicator, and the loop
        // creates a hidden child for each and stores it in that field. The first entry sets the
        // type of the list, so a field added here must have the same type as the others.
        for (auto [field, name] : {std::pair{&game::SignUpPopup::usernameShortErrorVisual, "short"},
                                   {&game::SignUpPopup::usernameExistErrorVisual, "nameTaken"},
                                   {&game::SignUpPopup::passwordErrorVisual, "password"},
                                   {&game::SignUpPopup::emailInvalidErrorVisuals, "emailInvalid"},
                                   {&game::SignUpPopup::emailExistErrorVisual, "emailTaken"},
                                   {&game::SignUpPopup::ConnectingPopup, "connecting"}})
            signUp->*field = hidden(&signUp->object(), name);
        upgrade->signUpPopup = &signUp->object();

        signIn_ = popup<game::SignInPopup>("SignInPopup");
        signIn_->invalidEmailOrPassword = hidden(&signIn_->object(), "invalid");
        signIn_->connectingPopup = hidden(&signIn_->object(), "connecting");
        // The popups lead on to one another: sign-up to sign-in, sign-in to the forgotten
        // password, and that one to the notice that the mail was sent.
        signUp->signInPopup = &signIn_->object();

        forgot = popup<game::ForgotPasswordPopup>("ForgotPasswordPopup");
        forgot->emailInvalidError = hidden(&forgot->object(), "invalid");
        forgot->emailDoesNotExistsError = hidden(&forgot->object(), "unknown");
        forgot->ConnectionPopup = hidden(&forgot->object(), "connecting");
        forgot->EmailSentPopup = &popup<game::EmailSentPopup>("EmailSentPopup")->object();
        signIn_->forgotPasswordPopup = &forgot->object();

        name = popup<game::UpdateEmptyName>("UpdateEmptyNamePopup");
        name->errorInputNameTooShort = hidden(&name->object(), "short");
        name->errorInputNameAlreadyExist = hidden(&name->object(), "taken");
        g.gateway->UpdateEmptyNamePopup = &name->object();
        // The frame runs last, when every popup has its indicators and links.
        g.world.frame(1.0 / 30);
    }

    // Makes a plain switched-off object under the parent, enough for an indicator whose active
    // flag is the thing tested.
    eng::Object* hidden(eng::Object* parent, const char* n) {
        eng::Object* o = g.world.createObject(n, parent);
        o->SetActive(false);
        return o;
    }
    // Makes a top-level object, adds the popup component while the object is still active, and
    // then hides it. Tests show it again through object().
    template <class P>
    P* popup(const char* n) {
        eng::Object* o = g.world.createObject(n);
        P* p = o->AddComponent<P>();
        o->SetActive(false);
        return p;
    }
    // An unset reference reads as not shown, so a false result does not prove that the field was
    // wired. Parents are not considered either: an indicator can read as shown while its popup is
    // hidden.
    bool shown(const eng::Ref<eng::Object>& o) const { return o && o->activeSelf(); }

    // Held by reference, so the world must outlive this; the tests declare it first.
    SignInWorld& g;
    eng::Object* noInternet;
    eng::Object* heldBack;
    game::AccountUpgradeScreen* upgrade;
    game::SignUpPopup* signUp;
    game::SignInPopup* signIn_;
    game::ForgotPasswordPopup* forgot;
    game::UpdateEmptyName* name;
};

TEST(SignUpPopup, NamesAndPasswordsOfFiveCharactersAreRefusedAndEmptyEntriesStopTheSubmit) {
    SignInWorld g("signup-entries");
    Popups s(g);
    struct Entry {
        const char* text;
        bool refused;
    };
    // Six characters is the least accepted. "Zoë12" has five characters but takes six bytes in
    // UTF-8, so counting bytes would wrongly let it through; "Zoë123" has six characters and
    // passes.
    for (const Entry e : {Entry{"Jonas", true}, Entry{"Jonasz", false}, Entry{"Zoë12", true}, Entry{"Zoë123", false}}) {
        s.signUp->OnEnteredUserName(e.text);
        EXPECT_EQ(s.shown(s.signUp->usernameShortErrorVisual), e.refused) << e.text;
        // A refused entry leaves the name empty instead of keeping the short text.
        EXPECT_EQ(s.signUp->userName, e.refused ? "" : e.text);
        s.signUp->OnEnteredPassword(e.text);
        EXPECT_EQ(s.shown(s.signUp->passwordErrorVisual), e.refused) << e.text;
    }
    // A refused name after a good one leaves nothing to register.
    s.signUp->OnEnteredUserName("Jonathan");
    // The short name must wipe "Jonathan", or the submit below would register a name that is no
    // longer in the field.
    s.signUp->OnEnteredUserName("Jon");
    s.signUp->OnEnteredPassword("secret");
    s.signUp->Submit();
    EXPECT_TRUE(s.shown(s.signUp->usernameShortErrorVisual));
    EXPECT_TRUE(s.shown(s.signUp->emailInvalidErrorVisuals));  // no e-mail typed either
    EXPECT_FALSE(s.shown(s.signUp->ConnectingPopup));
    // Lets a request that should not exist reach the client before the count is read.
    g.settle();
    EXPECT_TRUE(g.client.of("SignUpWithEmail").empty());
}

TEST(SignUpPopup, RegistrationKeepsTheAccountAndShowsTheHeldBackScreen) {
    SignInWorld g("signup-success");
    Popups s(g);
    // Progress made while signed in by device must survive the registration.
    const std::string deviceAccount = g.backend.playerId();
    ASSERT_FALSE(deviceAccount.empty());
    // The level serves as a marker: finding 6 again after the registration shows that the player's
    // data came along.
    g.ask("UpdateUserData", {{"data", {{"level", "6"}}}});
    // A player signed in by device alone gets the prompt, and the held-back screen stays hidden
    // until the registration succeeds.
    s.upgrade->CheckAccountStateFromHouseSale(s.heldBack);
    EXPECT_TRUE(s.shown(s.upgrade->saveAccPrompt));
    EXPECT_FALSE(s.heldBack->activeSelf());
    s.upgrade->SignInWithEmail();
    EXPECT_TRUE(s.signUp->object().activeSelf());
    EXPECT_TRUE(g.logged("Signing UP with email"));
    s.signUp->OnEnteredUserName("Jonathan");
    s.signUp->OnEnteredEmail("jon@example.com");
    s.signUp->OnEnteredPassword("longsecret");
    s.signUp->Submit();
    EXPECT_TRUE(s.shown(s.signUp->ConnectingPopup));
    ASSERT_TRUE(g.runUntil([&] { return g.gateway->isLoggedInWithEmail; }));
    EXPECT_TRUE(s.heldBack->activeSelf());
    EXPECT_EQ(eng::Prefs::GetString("Email"), "jon@example.com");
    EXPECT_EQ(eng::Prefs::GetString("Username"), "Jonathan");
    // The password goes to the secret store, while the e-mail address and the name are kept in the
    // preferences.
    EXPECT_EQ(g.secrets.get("Password").value_or(""), "longsecret");
    EXPECT_FALSE(s.upgrade->ShouldUpgradeAccount());
    // The connecting popup and the popup fade out together.
    EXPECT_TRUE(s.signUp->object().activeSelf());
    // Long enough for the fade to end. Until then the popup is still active although the sign-in
    // is already done.
    g.runFor(0.25);
    EXPECT_FALSE(s.signUp->object().activeSelf());
    EXPECT_FALSE(s.shown(s.signUp->ConnectingPopup));
    EXPECT_TRUE(g.noSecretInLog({"longsecret"}));
    EXPECT_TRUE(g.client.of("SignUpWithEmail").empty());
    // The e-mail and password were added to the account the player already had. No separate
    // sign-up was sent, the player id is the same and the level is still 6.
    EXPECT_EQ(g.backend.playerId(), deviceAccount);
    EXPECT_EQ(g.data().at("level"), "6");
    // Signing in afresh with the new address and password has to lead to that same account.
    const plat::Json again = g.ask("LoginWithEmail", {{"email", "jon@example.com"}, {"password", "longsecret"}});
    EXPECT_EQ(again.value("PlayFabId", ""), deviceAccount);
    // With the account kept, the next prompt lets the screen through at once.
    s.heldBack->SetActive(false);
    s.upgrade->CheckAccountStateFromLeaderboard(s.heldBack);
    EXPECT_TRUE(s.heldBack->activeSelf());
    EXPECT_FALSE(s.shown(s.upgrade->leaderBoardAccPrompt));
}

TEST(SignUpPopup, BackendRefusalsLightTheMatchingIndicator) {
    SignInWorld g("signup-errors");
    Popups s(g);
    g.makeEmailAccount("taken@example.com", "longsecret");
    // Signs in by device again after the other account was made, so the registration is tried as
    // the device player.
    g.signInByDevice();
    s.signUp->object().SetActive(true);
    s.signUp->OnEnteredUserName("Jonathan");
    s.signUp->OnEnteredPassword("longsecret");
    auto submit = [&](const char* email) {
        // Requests pile up over the several submits in this test, so the wait is for one more than
        // there were before.
        const size_t before = g.client.of("AddUsernamePassword").size();
        s.signUp->OnEnteredEmail(email);
        s.signUp->Submit();
        g.runUntil([&] { return g.client.of("AddUsernamePassword").size() > before; });
        g.settle();
        g.runFor(0.25);
    };
    submit("taken@example.com");  // 1006
    EXPECT_TRUE(s.shown(s.signUp->emailExistErrorVisual));
    EXPECT_FALSE(s.shown(s.signUp->emailInvalidErrorVisuals));
    // Each try replaces the indicator of the one before: the mark for a taken address goes out as
    // the one for an invalid address lights up.
    submit("not an address");  // 1000
    EXPECT_FALSE(s.shown(s.signUp->emailExistErrorVisual));
    EXPECT_TRUE(s.shown(s.signUp->emailInvalidErrorVisuals));
    EXPECT_FALSE(s.shown(s.signUp->ConnectingPopup));

    s.signUp->OnEnteredUserName("Jonathan");
    EXPECT_FALSE(s.shown(s.signUp->usernameShortErrorVisual));
    // A fault is used up by one matching call, so this refusal meets the next submit and the one
    // after it needs a fault of its own.
    g.backend.faults().add("AddUsernamePassword", 1058, "the name is taken");
    submit("new@example.com");
    EXPECT_TRUE(s.shown(s.signUp->usernameExistErrorVisual));
    EXPECT_FALSE(s.noInternet->activeSelf());
    // This code says nothing about the entries, so the no-internet popup appears in place of an
    // indicator beside a field.
    g.backend.faults().add("AddUsernamePassword", 1123, "down");
    submit("new@example.com");
    EXPECT_TRUE(s.noInternet->activeSelf());
    EXPECT_TRUE(g.logged("There is no internet"));
    EXPECT_FALSE(g.gateway->isLoggedInWithEmail);
    EXPECT_TRUE(s.signUp->object().activeSelf());  // the popup stays for another try

    // The account has an e-mail sign-in already: signing in with it is what is left.
    g.backend.faults().add("AddUsernamePassword", 2015, "this account already signs in with an e-mail address");
    submit("new@example.com");
    // The sign-up popup gives way to the sign-in popup here, whereas after the other refusals it
    // stays open.
    EXPECT_TRUE(s.shown(s.signUp->signInPopup));
    EXPECT_FALSE(s.signUp->object().activeSelf());
    EXPECT_FALSE(g.gateway->isLoggedInWithEmail);
}

TEST(SignInPopup, SignsInOrTellsWhyNot) {
    SignInWorld g("signin-popup");
    Popups s(g);
    g.makeEmailAccount("kim@example.com", "longsecret");
    g.signInByDevice();
    s.signIn_->object().SetActive(true);
    // Empty entries are refused by the popup itself, without a request to the backend.
    s.signIn_->SignIn();  // nothing typed
    EXPECT_TRUE(s.shown(s.signIn_->invalidEmailOrPassword));
    EXPECT_TRUE(g.client.of("LoginWithEmail").empty());

    // Switched off by hand so that the wait below sees the indicator light for this attempt and
    // not the one left from the empty entries.
    s.signIn_->invalidEmailOrPassword->SetActive(false);
    s.signIn_->OnEnteredEmail("kim@example.com");
    s.signIn_->OnEnteredPassword("wrongsecret");
    s.signIn_->SignIn();
    EXPECT_TRUE(s.shown(s.signIn_->connectingPopup));
    ASSERT_TRUE(g.runUntil([&] { return s.shown(s.signIn_->invalidEmailOrPassword); }));
    EXPECT_TRUE(eng::Log::mentions("error: ", eng::LogLevel::Error));
    EXPECT_FALSE(s.shown(s.signIn_->connectingPopup));

    s.signIn_->invalidEmailOrPassword->SetActive(false);
    // The address and the wrong password are still held from the last attempt. The fault answers
    // in place of the password check, so the no-internet popup appears and the invalid indicator
    // stays dark.
    g.backend.faults().add("LoginWithEmail", 1123, "down");
    s.signIn_->SignIn();
    ASSERT_TRUE(g.runUntil([&] { return s.noInternet->activeSelf(); }));
    EXPECT_TRUE(eng::Log::contains("This has failed:1123", eng::LogLevel::Error));
    EXPECT_FALSE(s.shown(s.signIn_->invalidEmailOrPassword));

    // Typing the password alone is enough, because the popup still holds the address from before.
    s.signIn_->OnEnteredPassword("longsecret");
    s.signIn_->SignIn();
    ASSERT_TRUE(g.runUntil([&] { return g.gateway->isLoggedInWithEmail; }));
    EXPECT_TRUE(g.logged("Success"));
    EXPECT_EQ(eng::Prefs::GetString("Email"), "kim@example.com");
    EXPECT_EQ(g.secrets.get("Password").value_or(""), "longsecret");
    g.runFor(0.25);
    EXPECT_FALSE(s.signIn_->object().activeSelf());
    // Both the accepted and the refused password have to stay out of the log.
    EXPECT_TRUE(g.noSecretInLog({"longsecret", "wrongsecret"}));
}

TEST(SignInPopup, AHeldAccountIsToldWhenToTryAgain) {
    SignInWorld g("signin-held");
    Popups s(g);
    g.makeEmailAccount("kim@example.com", "longsecret");
    g.signInByDevice();
    // The message sits on the indicator itself, so the popup can change its words for an account
    // that is held.
    auto* text = s.signIn_->invalidEmailOrPassword->AddComponent<eng::Text>();
    text->text = "Wrong e-mail address or password";
    s.signIn_->object().SetActive(true);
    s.signIn_->OnEnteredEmail("kim@example.com");
    // Clears the indicator first, so a true result means that this very attempt was refused.
    auto signIn = [&](const char* password) {
        s.signIn_->invalidEmailOrPassword->SetActive(false);
        s.signIn_->OnEnteredPassword(password);
        s.signIn_->SignIn();
        return g.runUntil([&] { return s.shown(s.signIn_->invalidEmailOrPassword); });
    };
    // Uses up exactly the allowed number of failures. The ordinary message has to stay through the
    // last of them.
    for (std::size_t i = 0; i < gametest::testSettings().maxFailedSignInsPerAccount; ++i) ASSERT_TRUE(signIn("guess1"));
    EXPECT_EQ(text->text, "Wrong e-mail address or password");
    // Even the right password is refused once the account is held, and the text now says how long
    // to wait.
    ASSERT_TRUE(signIn("longsecret"));
    EXPECT_EQ(text->text, "Too many failed sign-ins. Wait 15 minutes.");
    EXPECT_FALSE(g.gateway->isLoggedInWithEmail);
    // The hold belongs to one account. With another address the first wording has to come back, so
    // the popup cannot leave the waiting message in place.
    s.signIn_->OnEnteredEmail("nobody@example.com");
    ASSERT_TRUE(signIn("longsecret"));
    EXPECT_EQ(text->text, "Wrong e-mail address or password");
}

TEST(ForgotPasswordPopup, SendsTheRecoveryMailOrTellsWhyNot) {
    SignInWorld g("forgot-popup");
    Popups s(g);
    g.makeEmailAccount("kim@example.com", "longsecret");
    s.signIn_->object().SetActive(true);
    s.signIn_->ForgotPassword();
    EXPECT_TRUE(s.forgot->object().activeSelf());
    // An empty address lights the invalid mark without a request. That mark is still on when the
    // cases below start.
    s.forgot->Submit();  // nothing typed
    EXPECT_TRUE(s.shown(s.forgot->emailInvalidError));
    EXPECT_TRUE(g.client.of("ForgotPassword").empty());

    struct Case {
        const char* email;
        bool invalid, unknown;
    };
    // The order matters, as each case has to put out the mark the previous submit left. The
    // unknown address clears the invalid mark and lights the other, and the malformed one swaps
    // them back. The wait therefore checks both marks.
    for (const Case c : {Case{"nobody@example.com", false, true}, Case{"not an address", true, false}}) {
        s.forgot->OnEnteredEmail(c.email);
        s.forgot->Submit();
        ASSERT_TRUE(g.runUntil([&] { return s.shown(s.forgot->emailInvalidError) == c.invalid &&
                                            s.shown(s.forgot->emailDoesNotExistsError) == c.unknown; }))
            << c.email;
    }
    s.forgot->OnEnteredEmail("kim@example.com");
    s.forgot->Submit();
    ASSERT_TRUE(g.runUntil([&] { return s.forgot->EmailSentPopup->activeSelf(); }));
    g.runFor(0.25);
    EXPECT_FALSE(s.forgot->object().activeSelf());
    EXPECT_FALSE(s.shown(s.forgot->ConnectionPopup));
    // One mail in all, so the unknown and the malformed address sent none.
    ASSERT_EQ(g.backend.service().outbox().size(), 1u);
    EXPECT_EQ(g.backend.service().outbox()[0].to, "kim@example.com");
    s.forgot->EmailSentPopup->GetComponent<game::EmailSentPopup>()->ClosePopup();
    g.runFor(0.25);
    EXPECT_FALSE(s.forgot->EmailSentPopup->activeSelf());
}

TEST(UpdateEmptyName, ChosenNameBecomesTheDisplayNameOrIsRefused) {
    SignInWorld g("name-popup");
    Popups s(g);
    g.start();
    g.runUntil([&] { return g.loadingStarted(); });
    s.name->object().SetActive(true);
    s.name->Submit();  // nothing typed
    EXPECT_TRUE(s.shown(s.name->errorInputNameTooShort));
    // The same limit as for registering: "Annie" has five characters and is refused, "Annie1" has
    // six and passes.
    for (auto [text, refused] : {std::pair{"Annie", true}, {"Annie1", false}}) {
        s.name->OnEnteredUserName(text);
        EXPECT_EQ(s.shown(s.name->errorInputNameTooShort), refused) << text;
    }
    g.backend.faults().add("UpdateDisplayName", 1058, "the name is taken");
    s.name->Submit();
    ASSERT_TRUE(g.runUntil([&] { return s.shown(s.name->errorInputNameAlreadyExist); }));
    EXPECT_TRUE(eng::Log::contains("UpdateUserNameFailed error: the name is taken", eng::LogLevel::Error));
    // A refused name must not count as chosen, so the stored flag stays at 0.
    EXPECT_EQ(eng::Prefs::GetInt("UpdatedUName", 0), 0);

    // The same name goes through this time, because the fault was used up by the first submit.
    s.name->Submit();
    ASSERT_TRUE(g.runUntil([&] { return g.login->FBConnectionSuccess->activeSelf(); }));
    EXPECT_TRUE(g.logged("UpdateUserNameSuccess"));
    EXPECT_EQ(eng::Prefs::GetInt("UpdatedUName", 0), 1);
    g.runFor(0.25);
    EXPECT_FALSE(s.name->object().activeSelf());
}

TEST(UpdateEmptyName, NameAskedAtStartSignsInWithTheStoredTokenFirst) {
    SignInWorld g("name-at-start");
    // Stays signed out, because the start itself has to do the signing in from the stored token.
    Popups s(g, false);
    g.secrets.set("LTFBToken2", g.socialToken());
    // With a stored token and this flag at 0, the start stops to ask for a name before loading
    // begins.
    eng::Prefs::SetInt("UpdatedUName", 0);
    g.start();
    ASSERT_TRUE(g.runUntil([&] { return s.name->object().activeSelf(); }));
    s.name->OnEnteredUserName("Annie12");
    s.name->Submit();
    ASSERT_TRUE(g.runUntil([&] { return g.login->FBConnectionSuccess->activeSelf(); }));
    EXPECT_TRUE(g.gateway->isLoggedInWithFacebook);
    // The gateway and the backend must agree on the player, which shows that the name was given to
    // the account behind the token.
    EXPECT_EQ(g.gateway->playfabID, g.backend.playerId());
    // Leaving the success notice is what lets the start go on to loading.
    g.login->FBSuccessAuto();
    ASSERT_TRUE(g.runUntil([&] { return g.loadingStarted(); }));
}

TEST(UpdateInfoPopup, ShowsTheStoredProfileAndSavesWhatWasTaken) {
    SignInWorld g("info-popup");
    g.signInByDevice();
    eng::Prefs::SetString("Username", "Jonathan");
    eng::Prefs::SetString("Email", "jon@example.com");
    // A name from the social network is stored beside the registered one, and the popup shows this
    // one, not "Jonathan".
    eng::Prefs::SetString("FBName", "Ann Lee");
    eng::Object* o = g.world.createObject("UpdateInfoPopup");
    auto* info = o->AddComponent<game::UpdateInfoPopup>();
    info->userNamePlaceholder = g.world.createObject("name", o)->AddComponent<eng::Text>();
    info->emailPlaceholder = g.world.createObject("email", o)->AddComponent<eng::Text>();
    info->invalidLength = g.world.createObject("invalidLength", o);
    info->miniLoading = g.world.createObject("miniLoading", o);
    // Made outside the popup's object, so it does not vanish with the popup when that closes.
    info->errorPopup = g.world.createObject("errorPopup");
    for (auto* x : {info->invalidLength.get(), info->miniLoading.get(), info->errorPopup.get()}) x->SetActive(false);
    g.world.frame(1.0 / 30);
    EXPECT_EQ(info->userNamePlaceholder->text, "Ann Lee");
    EXPECT_EQ(info->emailPlaceholder->text, "jon@example.com");

    // This popup asks for seven characters, one more than the popup for an empty name: "Annie1" is
    // refused here and "Annie12" passes.
    for (auto [text, refused] : {std::pair{"Annie1", true}, {"Annie12", false}}) {
        info->OnUserNameEntered(text);
        EXPECT_EQ(info->invalidLength->activeSelf(), refused) << text;
    }
    info->OnEmailEnetered("ann@example.com");
    info->SaveButton();
    EXPECT_TRUE(info->miniLoading->activeSelf());
    // One save sends both the profile data and the display name; the popup closes after they have
    // been answered.
    g.settle();
    g.runFor(0.25);
    EXPECT_FALSE(info->miniLoading->activeSelf());
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FALSE(info->errorPopup->activeSelf());
    EXPECT_EQ(g.data().at("Email"), "ann@example.com");
    // Other players read public keys; the address is not one of them.
    EXPECT_EQ(g.ask("GetUserData", {{"getKeys", {"Email"}}})["Data"]["Email"]["Permission"], "Private");
    // The size is asserted first because the next line reads the first request.
    ASSERT_EQ(g.client.of("UpdateDisplayName").size(), 1u);
    EXPECT_EQ(g.client.of("UpdateDisplayName")[0].args["displayName"], "Annie12");

    o->SetActive(true);
    // With the store refused, the same button has to end in the error popup.
    g.backend.faults().add("UpdateUserData", 1123, "down");
    info->SaveButton();
    g.settle();
    EXPECT_TRUE(info->errorPopup->activeSelf());
}

TEST(AccountUpgradeScreen, PromptsOnlyADeviceOnlyPlayerAndLinksTheSocialNetwork) {
    SignInWorld g("upgrade-link");
    Popups s(g);
    // Marks the player as known by device alone, the state in which the upgrade screen prompts.
    g.gateway->isDeviceAuth = true;
    s.upgrade->CheckAccountStateFromAccount(s.heldBack);
    EXPECT_TRUE(s.shown(s.upgrade->accountAccPrompt));
    EXPECT_FALSE(s.heldBack->activeSelf());
    eng::Object* other = s.hidden(&s.upgrade->object(), "other");
    // This call shows the given screen at once, without a prompt. It must not take the place of
    // the screen already held back, which still has to appear at the end.
    s.upgrade->CheckAccountStateAndProcess(other);
    EXPECT_TRUE(other->activeSelf());

    s.upgrade->SignInWithFacebook();
    EXPECT_TRUE(g.logged("Signing UP with facebook"));
    ASSERT_TRUE(g.runUntil([&] { return s.shown(s.upgrade->fbConnecting); }));  // once the probe answers
    ASSERT_TRUE(g.runUntil([&] { return s.shown(s.upgrade->fbSuccess); }));
    EXPECT_FALSE(s.shown(s.upgrade->fbConnecting));
    // The name comes from the linked social account, not from anything typed in this test.
    EXPECT_EQ(s.upgrade->playerNameField->text, "Ann Lee");

    eng::Object* success = g.world.createObject("FBSuccessPopup");
    // Closing the success notice is what brings up the held-back screen. The notice itself fades,
    // so it is checked a moment later.
    success->AddComponent<game::FBSuccessPopup>()->ClosePopup();
    EXPECT_TRUE(g.gateway->isLoggedInWithFacebook);
    EXPECT_TRUE(s.heldBack->activeSelf());
    g.runFor(0.25);
    EXPECT_FALSE(success->activeSelf());
    EXPECT_FALSE(s.upgrade->ShouldUpgradeAccount());

    // Signed in with the social network, the invite button asks for nothing more.
    g.settle();
    // Counted after everything has settled, so the comparison below shows whether the invite
    // button sent another link request.
    const size_t links = g.client.of("LinkFacebookAccount").size();
    EXPECT_EQ(links, 1u);
    g.world.createObject("Invite")->AddComponent<game::FBGameInvite>()->InviteFriendsButton();
    // Leaves time for an unwanted request to go out before the count is compared.
    g.runFor(0.5);
    g.settle();
    EXPECT_EQ(g.client.of("LinkFacebookAccount").size(), links);
}

TEST(FBGameInvite, LinksTheSocialNetworkWhenNotSignedInWithIt) {
    SignInWorld g("invite");
    g.signInByDevice();
    // The player is signed in by device alone, so the button has to link the social account first,
    // with a single request.
    g.world.createObject("Invite")->AddComponent<game::FBGameInvite>()->InviteFriendsButton();
    ASSERT_TRUE(g.runUntil([&] { return g.gateway->isLoggedInWithFacebook; }));
    EXPECT_TRUE(g.gateway->isFacebookLinking);
    EXPECT_EQ(g.client.of("LinkFacebookAccount").size(), 1u);
}

struct ScriptedGameCenter final : game::GameCenterLocalUser {
    explicit ScriptedGameCenter(eng::World& w, bool ok) : world(w), ok(ok) {}
    void Authenticate(std::function<void(bool)> done) override {
        // The answer is posted to the world instead of given inside the call, so the caller has
        // returned before done runs. Both values are copied into the task, which then needs
        // nothing from this object.
        world.post([done, ok = ok] { done(ok); });
    }
    eng::World& world;
    bool ok;
};

TEST(GameCentermanager, LogsHowTheSignInWent) {
    for (bool ok : {true, false}) {
        SignInWorld g("game-center");
        ScriptedGameCenter center(g.world, ok);
        // Registered before the component is created, so the scripted user is in place from the
        // component's start.
        g.world.setServiceRef<game::GameCenterLocalUser>(&center);
        g.world.createObject("GameCenter")->AddComponent<game::GameCentermanager>();
        g.runFor(0.1);
        // Each message is checked in both rounds, so logging both of them, or the wrong one,
        // fails.
        EXPECT_EQ(g.logged("GameCenterSuccess"), ok);
        EXPECT_EQ(g.logged("Failed to authenticate"), !ok);
    }
}

}  // namespace
}  // namespace signintest
