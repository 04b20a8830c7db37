/*
 * Drives the gateway's Facebook sign-in and account linking and checks the traces they leave:
 * panels, saved preferences, the stored token, player data and the requests the client recorded.
 * LoginWithFacebook(false) signs in, and LoginWithFacebook(true) links Facebook to the account
 * already signed in. Replies arrive while the world runs, so the tests wait for a log line, a
 * panel or a stored value before they check the rest. Tokens and session tickets are also searched
 * for in the log, where they must not appear.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/login_screen.hpp"
#include "game_world.hpp"

namespace gametest {
namespace {

// Sign-in screens the gateway drives, in a scene of their own.
struct Screens {
    // Hands the panels to the gateway, so it has to be built before LoginWithFacebook in any test
    // that reads them.
    explicit Screens(GameWorld& g) {
        eng::World& w = g.world;
        namePopup = w.createObject("UpdateEmptyName");
        namePopup->SetActive(false);
        g.gateway->UpdateEmptyNamePopup = namePopup;
        eng::Object* canvas = w.createObject("LoginCanvas");
        login = canvas->AddComponent<game::LoginScreen>();
        login->setEnabled(false);  // only its success panel is under test, not the sign-in at start
        login->ConnectionPopup = w.createObject("ConnectionPopup", canvas);
        login->FBConnectionSuccess = w.createObject("FBConnectionSuccess", canvas);
        // The success panel starts hidden while the connection popup is left showing, so a
        // completed sign-in has to change both.
        login->FBConnectionSuccess->SetActive(false);
        g.gateway->LoginCanvas = canvas;
        eng::Object* upgrade = w.createObject("AccountUpgrade");
        account = upgrade->AddComponent<game::AccountUpgradeScreen>();
        account->fbConnecting = w.createObject("fbConnecting", upgrade);
        account->fbSuccess = w.createObject("fbSuccess", upgrade);
        account->fbSuccess->SetActive(false);
        account->playerNameField = w.createObject("name", upgrade)->AddComponent<eng::Text>();
    }
    eng::Object* namePopup;
    game::LoginScreen* login;
    game::AccountUpgradeScreen* account;
};

// Gives false as soon as one log line contains one of the secrets. Empty secrets are skipped,
// because find matches an empty string in any line and the check would then fail on the first one.
bool noSecretInLog(const std::vector<std::string>& secrets) {
    for (const auto& line : eng::Log::lines())
        for (const auto& s : secrets)
            if (!s.empty() && line.text.find(s) != std::string::npos) return false;
    return true;
}

TEST(SocialSignIn, NameRepliesDecideBetweenTheNamePopupAndTheDisplayName) {
    struct Case {
        const char* first;
        const char* last;
        const char* name;
        bool popup;
    };
    // First and last name are joined with a space even when one is missing. Two empty parts give "
    // ", which counts as no name and opens the popup, while "A" gives "A " and is accepted with
    // its trailing space.
    for (const Case c : {Case{"", "", " ", true}, Case{"A", "", "A ", false}, Case{"Ann", "Lee", "Ann Lee", false}}) {
        SCOPED_TRACE(c.name);
        GameWorld g("social-names", {c.first, c.last, "ann@example.com", ""});
        Screens s(g);
        g.gateway->LoginWithFacebook(false);
        // The backend's success message alone is not enough to go on: the panel that ends the
        // case, name popup or success, must be showing as well.
        ASSERT_TRUE(g.runUntil([&] {
            return g.mentioned("Login With Facebook to Playfab Success: ") &&
                   (s.namePopup->activeSelf() || s.login->FBConnectionSuccess->activeSelf());
        }));
        g.settle();
        EXPECT_EQ(g.gateway->FBUserName, c.name);
        EXPECT_EQ(g.gateway->shouldUpdateName, c.popup);
        EXPECT_EQ(s.namePopup->activeSelf(), c.popup);
        EXPECT_EQ(eng::Prefs::GetInt("UpdatedUName", 0), c.popup ? 0 : 1);
        EXPECT_EQ(eng::Prefs::GetString("FBName"), c.name);
        EXPECT_EQ(eng::Prefs::GetString("FBEmail"), "ann@example.com");
        EXPECT_TRUE(g.gateway->isLoggedInWithFacebook);
        EXPECT_EQ(g.secrets.get("LTFBToken2").value_or(""), g.social.accessToken());
        const auto names = g.client.of("UpdateDisplayName");
        if (c.popup) {
            // With the popup open, no display name is sent and the player id is still empty,
            // although the Facebook flag and the token are already set.
            EXPECT_TRUE(names.empty());
            EXPECT_TRUE(g.gateway->playfabID.empty());
        } else {
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0].args["displayName"], c.name);
            EXPECT_EQ(g.gateway->playfabID, g.backend.playerId());
            EXPECT_TRUE(s.login->FBConnectionSuccess->activeSelf());
            EXPECT_FALSE(s.login->ConnectionPopup->activeSelf());
        }
        EXPECT_TRUE(noSecretInLog({g.social.accessToken(), g.backend.sessionTicket()}));
    }
}

TEST(SocialSignIn, DisplayNameWaitsForALateNameReplyThenEmailAndAvatarFollow) {
    // The process id in the file name keeps test processes running side by side from overwriting
    // each other's picture.
    const auto picture = std::filesystem::temp_directory_path() / ("fs-ann-" + std::to_string(::getpid()) + ".png");
    writeFile(picture, pngBytes(80, 80, 3));
    GameWorld h("social-wait-pic", {"Ann", "Lee", "ann@example.com", "file://" + picture.string()});
    Screens s(h);
    // The first name query fails, so its retry is answered after the backend sign-in.
    h.backend.faults().add("GraphQuery", 1123, "graph down");
    h.gateway->LoginWithFacebook(false);
    // Email and avatar reach the backend through separate requests, so both have to be seen before
    // the counts below are taken.
    ASSERT_TRUE(h.runUntil([&] { return h.data().count("Facebook Email") && !h.client.of("UpdatePlayfabAvatarURL").empty(); }));
    h.settle();
    const auto graph = h.client.of("GraphQuery");
    // The failed name query is counted too. Its retry comes last, at index 3, after the other
    // queries.
    ASSERT_EQ(graph.size(), 4u);
    EXPECT_EQ(graph[3].args["path"], "/me/?fields=id,first_name, last_name");
    const auto names = h.client.of("UpdateDisplayName");
    // One update carrying the full name shows that the gateway held it back until the retried
    // reply came, instead of sending an empty name first.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].args["displayName"], "Ann Lee");
    EXPECT_EQ(h.data().at("Facebook Email"), "ann@example.com");
    EXPECT_EQ(h.client.of("UpdatePlayfabAvatarURL")[0].args["url"], "file://" + picture.string());
    EXPECT_TRUE(h.logged("UpdateTitleDisplayNameSuccess"));
    ASSERT_TRUE(h.runUntil([&] { return std::filesystem::exists(h.dir / "data" / "Save" / "FBME"); }));
    EXPECT_EQ(readFile(h.dir / "data" / "Save" / "FBME"), pngBytes(80, 80, 3));
    EXPECT_EQ(h.gateway->_profilePic.name, "FBME");

    // A new download replaces the cached picture.
    writeFile(picture, pngBytes(90, 90, 4));
    h.gateway->LoginWithFacebook(false);
    ASSERT_TRUE(h.runUntil([&] { return readFile(h.dir / "data" / "Save" / "FBME") == pngBytes(90, 90, 4); }));
    // Removed after the cached copy has matched, since the download reads from this file.
    std::filesystem::remove(picture);
}

// An SDK whose sign-in the player cancels.
class CancellingSdk final : public game::SocialSdk {
public:
    explicit CancellingSdk(eng::World& w) : world_(w) {}
    // Both callbacks are posted to the world instead of being called in place, so the gateway is
    // not re-entered from within its own call.
    void Init(std::function<void()> onReady) override { world_.post(std::move(onReady)); }
    void LogInWithReadPermissions(std::vector<std::string>, std::function<void(const plat::SocialLoginResult&)> done) override {
        // Reports a cancelled sign-in: the first field is set, and the token and the other texts
        // are empty.
        world_.post([done] { done(plat::SocialLoginResult{true, "", "", "", {}}); });
    }
    bool IsLoggedIn() const override { return false; }
    std::string CurrentAccessToken() const override { return ""; }
    // Drops the callback and just counts. A query sent after the cancel would get no reply, but it
    // would show up in the count.
    void Graph(std::string, std::function<void(const plat::GraphResult&)>) override { ++graphQueries; }
    int graphQueries = 0;

private:
    eng::World& world_;
};

TEST(SocialSignIn, CancelledSignInSendsNoGraphQueryButStillTriesTheBackend) {
    GameWorld g("social-cancel");
    CancellingSdk sdk(g.world);
    // Replaces the SDK before the sign-in starts. The address of a local is passed, so the object
    // still belongs to the test.
    g.world.setServiceRef<game::SocialSdk>(&sdk);
    g.gateway->LoginWithFacebook(false);
    ASSERT_TRUE(g.runUntil([&] { return g.mentioned("Login With Facebook to Playfab Failed with error: "); }));
    EXPECT_EQ(sdk.graphQueries, 0);
    // The backend sign-in is tried exactly once in spite of the cancel. It is refused, and the
    // Facebook flag stays off.
    EXPECT_EQ(g.client.of("LoginPlayfabWithFacebook").size(), 1u);
    EXPECT_FALSE(g.gateway->isLoggedInWithFacebook);
}

TEST(SocialSignIn, LinkingKeepsTheDeviceAccountAndShowsTheSuccessPanel) {
    std::vector<std::string> secrets;
    {
    // The inner block ends this world before the second one is created below.
    GameWorld g("social-link");
    Screens s(g);
    g.signInByDevice();
    // Kept for comparison at the end: linking must leave the player on this account.
    const std::string account = g.backend.playerId();
    g.gateway->LoginWithFacebook(true);
    ASSERT_TRUE(g.runUntil([&] { return s.account->fbSuccess->activeSelf(); }));
    g.settle();
    EXPECT_TRUE(g.gateway->isLoggedInWithFacebook);
    EXPECT_FALSE(s.account->fbConnecting->activeSelf());
    EXPECT_EQ(s.account->playerNameField->text, "Ann Lee");
    ASSERT_EQ(g.client.of("LinkFacebookAccount").size(), 1u);
    EXPECT_EQ(g.client.of("LinkFacebookAccount")[0].args["forceLink"], true);
    // Linking sends its own request in place of a Facebook login, so the player id stays the same.
    EXPECT_TRUE(g.client.of("LoginPlayfabWithFacebook").empty());
    EXPECT_EQ(g.secrets.get("LTFBToken2").value_or(""), g.social.accessToken());
    EXPECT_EQ(g.data().at("Facebook Email"), "ann@example.com");
    EXPECT_EQ(g.backend.playerId(), account);
    secrets = {g.social.accessToken(), g.backend.sessionTicket()};
    EXPECT_TRUE(noSecretInLog(secrets));
    }

    // A refused link fails only in the log.
    GameWorld other("social-link-fail");
    other.signInByDevice();
    other.backend.faults().add("LinkFacebookAccount", 1001, "account not found");
    other.gateway->LoginWithFacebook(true);
    // No panels are set up in this world, so the log line is what tells that the link was refused.
    ASSERT_TRUE(other.runUntil([&] { return other.logged("FBLinkingFailed error: account not found"); }));
    EXPECT_FALSE(other.gateway->isLoggedInWithFacebook);
    EXPECT_TRUE(noSecretInLog({other.social.accessToken(), other.backend.sessionTicket()}));
}

}  // namespace
}  // namespace gametest
