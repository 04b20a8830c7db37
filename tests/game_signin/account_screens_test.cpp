/*
 * Plays the account screens as a player would, with taps and typed entries, and checks what shows
 * and what the gateway holds afterwards. The upgrade tests hand the screen an inactive object to
 * hold back; that object turning active marks the point where the player gets through. Stretches
 * of game time separate the steps, because popups and backend answers take frames to come and go.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/update_info_popup.hpp"
#include "signin_world.hpp"

namespace signintest {
namespace {

// The game's account screens placed as the game scene places them, for a device-only player.
struct AccountScreens : SignInWorld {
    // The game's assets must be in place before the prefabs are looked up, and one frame passes
    // before Instance() is read so that the new objects have had their first update.
    explicit AccountScreens(const std::string& name) : SignInWorld(name) {
        useGameAssets();
        signInByDevice();
        eng::Object* canvas = world.createObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        portfolio = world.createObject("Portfolio", canvas);
        portfolio->SetActive(false);
        world.Instantiate(*world.prefab("SignInAccountUpgrade"), canvas)->name = "AccountUpgrade";
        world.Instantiate(*world.prefab("SignInProfilePopup"), canvas)->name = "ProfileEdit";
        world.frame(1.0 / 30);
        upgrade = game::AccountUpgradeScreen::Instance();
    }
    eng::Object* portfolio;
    game::AccountUpgradeScreen* upgrade;
};

// Contains the name the constructor gives the instance; shownAt() answers false for a path that
// finds nothing, so the spelling must match.
const std::string kUpgrade = "/Canvas/AccountUpgrade/";

TEST(AccountScreens, SalePromptRegistersByEmailThenShowsTheHeldBackScreen) {
    AccountScreens g("account-register");
    ASSERT_NE(g.upgrade, nullptr);
    EXPECT_TRUE(g.upgrade->ShouldUpgradeAccount());
    g.upgrade->CheckAccountStateFromHouseSale(g.portfolio);
    g.runFor(0.5);
    ASSERT_TRUE(g.shownAt(kUpgrade + "SaveAccPrompt"));
    EXPECT_FALSE(g.portfolio->activeSelf());
    // tap() answers the path of whatever took the click, so equality also proves that nothing
    // covers the button's centre.
    EXPECT_EQ(g.tap(kUpgrade + "SaveAccPrompt/Window/EmailButton"), kUpgrade + "SaveAccPrompt/Window/EmailButton");
    g.runFor(0.5);
    EXPECT_FALSE(g.shownAt(kUpgrade + "SaveAccPrompt"));
    ASSERT_TRUE(g.shownAt(kUpgrade + "SignUpPopup"));
    EXPECT_TRUE(g.type(kUpgrade + "SignUpPopup/Window/UserNameInput", "Jonathan"));
    EXPECT_TRUE(g.type(kUpgrade + "SignUpPopup/Window/EmailInput", "jon@example.com"));
    EXPECT_TRUE(g.type(kUpgrade + "SignUpPopup/Window/PasswordInput", "longsecret"));
    g.tap(kUpgrade + "SignUpPopup/Window/SubmitButton");
    // Read straight after the tap's two frames, while the registration is still under way.
    EXPECT_TRUE(g.shownAt(kUpgrade + "ConnectionPopup"));
    ASSERT_TRUE(g.runUntil([&] { return g.portfolio->activeSelf(); }));
    EXPECT_TRUE(g.gateway->isLoggedInWithEmail);
    EXPECT_FALSE(g.upgrade->ShouldUpgradeAccount());
    g.runFor(0.5);
    EXPECT_FALSE(g.shownAt(kUpgrade + "SignUpPopup"));
    EXPECT_FALSE(g.shownAt(kUpgrade + "ConnectionPopup"));
    EXPECT_FALSE(eng::Log::mentions("Exception", eng::LogLevel::Error));
}

TEST(AccountScreens, DismissedPromptStillShowsTheScreenAndTheSocialLinkEndsOnTheSuccessPopup) {
    AccountScreens g("account-link");
    g.upgrade->CheckAccountStateFromLeaderboard(g.portfolio);
    g.runFor(0.5);
    g.tap(kUpgrade + "LeaderBoardAccPrompt/Window/CloseButton");
    g.runFor(0.5);
    EXPECT_FALSE(g.shownAt(kUpgrade + "LeaderBoardAccPrompt"));
    EXPECT_TRUE(g.portfolio->activeSelf());

    // Hidden again, or the check after the OK button would pass on the activation left over from
    // the leaderboard flow.
    g.portfolio->SetActive(false);
    g.upgrade->CheckAccountStateFromAccount(g.portfolio);
    g.runFor(0.5);
    g.tap(kUpgrade + "AccountAccPrompt/Window/FacebookButton");
    ASSERT_TRUE(g.runUntil([&] { return g.shownAt(kUpgrade + "FBSuccessPopup"); }));
    EXPECT_FALSE(g.shownAt(kUpgrade + "FBConnecting"));
    EXPECT_EQ(g.world.find(kUpgrade + "FBSuccessPopup/Window/PlayerName")->GetComponent<eng::Text>()->text, "Ann Lee");
    g.runFor(0.5);
    g.tap(kUpgrade + "FBSuccessPopup/Window/OkButton");
    EXPECT_TRUE(g.portfolio->activeSelf());
    g.runFor(0.5);
    EXPECT_FALSE(g.shownAt(kUpgrade + "FBSuccessPopup"));
    EXPECT_FALSE(g.upgrade->ShouldUpgradeAccount());
}

TEST(AccountScreens, ProfileEditShowsTheStoredProfileAndTellsWhenSavingFails) {
    AccountScreens g("account-profile");
    eng::Prefs::SetString("Username", "Jonathan");
    eng::Prefs::SetString("Email", "jon@example.com");
    const std::string popup = "/Canvas/ProfileEdit/UpdateInfoPopup/";
    // Both values are stored before the popup is activated, so they are there when it fills its
    // placeholders.
    g.world.find("/Canvas/ProfileEdit/UpdateInfoPopup")->SetActive(true);
    g.runFor(0.5);
    auto text = [&](const std::string& p) { return g.world.find(popup + p)->GetComponent<eng::Text>()->text; };
    EXPECT_EQ(text("Window/NameInput/Placeholder"), "Jonathan");
    EXPECT_EQ(text("Window/EmailInput/Placeholder"), "jon@example.com");
    // Six characters bring up the warning and seven clear it, which pins the limit between these
    // two lengths.
    EXPECT_TRUE(g.type(popup + "Window/NameInput", "Annie1"));
    EXPECT_TRUE(g.shownAt(popup + "Window/NameTooShort"));
    EXPECT_TRUE(g.type(popup + "Window/NameInput", "Annie12"));
    EXPECT_FALSE(g.shownAt(popup + "Window/NameTooShort"));
    // Late, so the indicator can be seen before the refusal arrives.
    g.backend.faults().add("UpdateDisplayName", 1123, "down", 1, 0.5);
    g.tap(popup + "Window/SaveButton");
    // A tap costs two frames of 1/30, about 0.07 in all, well inside the 0.5 delay.
    EXPECT_TRUE(g.shownAt(popup + "Window/Saving"));
    ASSERT_TRUE(g.runUntil([&] { return g.shownAt("/Canvas/ProfileEdit/SaveFailedPopup"); }));
    g.runFor(0.5);
    EXPECT_FALSE(g.shownAt("/Canvas/ProfileEdit/UpdateInfoPopup"));
}

}  // namespace
}  // namespace signintest
