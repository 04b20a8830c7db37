#pragma once
// The first scene's sign-in part on a game world: the sign-in screen with its buttons and
// connecting popup, the name popup, the loading screen and the player data load. Nothing
// starts until start() lets the sign-in screen's first frame run.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/layout.hpp"

#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/login_screen.hpp"
#include "game/profile/player_fetch_data.hpp"
#include "game/ui/loading_manager.hpp"
#include "game_profile/game_world.hpp"

namespace signintest {

using gametest::GameWorld;

struct SignInWorld : GameWorld {
    explicit SignInWorld(const std::string& name) : GameWorld(name) {
        eng::Object* loadingObject = world.createObject("Loading");
        loading = loadingObject->AddComponent<game::LoadingManager>();
        fetch = loadingObject->AddComponent<game::PlayerFetchData>();
        namePopup = world.createObject("UpdateEmptyNamePopup");
        namePopup->SetActive(false);
        gateway->UpdateEmptyNamePopup = namePopup;
    }

    // Adds the sign-in screen; its automatic sign-in runs in the next frame.
    void start() {
        eng::Object* canvas = world.createObject("LoginCanvas");
        auto hidden = [&](const char* name) {
            eng::Object* o = world.createObject(name, canvas);
            o->SetActive(false);
            return o;
        };
        canvas->SetActive(false);  // the component is set up before it starts
        login = canvas->AddComponent<game::LoginScreen>();
        login->EmailSignUpButton = hidden("EmailSignUpButton");
        login->SignInWithFacebookButton = hidden("SignInWithFacebookButton");
        login->emailShadow = hidden("emailShadow");
        login->fbShadow = hidden("fbShadow");
        login->connectingPopup = hidden("connectingPopup");
        login->ConnectionPopup = hidden("ConnectionPopup");
        login->FBConnectionSuccess = hidden("FBConnectionSuccess");
        login->signUpPopup = hidden("SignUpPopup");
        gateway->LoginCanvas = canvas;
        canvas->SetActive(true);
    }

    // The game's own scenes and prefabs instead of the empty assets folder, with taps.
    void useGameAssets() {
        std::filesystem::remove_all(dir / "assets");
        std::filesystem::create_directory_symlink(eng::defaultAssetsDir(), dir / "assets");
        eng::ui::EventSystem::install(world);
    }
    // A press and release at the object's centre; answers the path that took the click.
    std::string tap(const std::string& path) {
        eng::Object* o = world.find(path);
        if (!o) return "<no " + path + ">";
        const eng::Vec2 c = eng::ui::worldRect(*o).center();
        auto* es = eng::ui::EventSystem::of(world);
        es->clearLastClick();
        world.input().queue({eng::PointerEvent::Down, 0, c});
        world.frame(1.0 / 30);
        world.input().queue({eng::PointerEvent::Up, 0, c});
        world.frame(1.0 / 30);
        eng::Object* hit = es->lastClick();
        return hit ? hit->path() : "";
    }
    // A whole entry typed into an input field, as a player ends it.
    bool type(const std::string& path, const std::string& text) {
        eng::Object* o = world.find(path);
        auto* field = o ? o->GetComponent<eng::InputField>() : nullptr;
        if (field) field->EnterText(text);
        return field != nullptr;
    }
    bool shownAt(const std::string& path) const {
        eng::Object* o = world.find(path);
        return o && o->activeInHierarchy();
    }

    // Sign-in requests sent, in order.
    std::vector<std::string> signIns() const {
        std::vector<std::string> out;
        for (const auto& s : client.sent)
            if (s.operation == "SilentlyAuthenticate" || s.operation == "LoginWithEmail" ||
                s.operation == "LoginPlayfabWithFacebook")
                out.push_back(s.operation);
        return out;
    }
    bool loadingStarted() const { return !client.of("FetchPlayerInventoryAndCurrencies").empty(); }
    bool buttonsShown() const {
        return login->EmailSignUpButton->activeSelf() && login->SignInWithFacebookButton->activeSelf() &&
               login->emailShadow->activeSelf() && login->fbShadow->activeSelf();
    }

    // An e-mail account on the backend, made outside the game.
    void makeEmailAccount(const std::string& email, const std::string& password) {
        ask("SignUpWithEmail", {{"email", email}, {"password", password}, {"username", "Registered"}});
    }
    // A social-network access token the backend knows, as a past run would have kept.
    std::string socialToken() {
        std::string token;
        social.logInWithReadPermissions({"public_profile"}, [&](const plat::SocialLoginResult& r) {
            token = r.accessToken.empty() ? "-" : r.accessToken;
        });
        runUntil([&] { return !token.empty(); });
        return token;
    }

    bool noSecretInLog(const std::vector<std::string>& secrets) const {
        for (const auto& line : eng::Log::lines())
            for (const auto& s : secrets)
                if (!s.empty() && line.text.find(s) != std::string::npos) return false;
        return true;
    }

    game::LoadingManager* loading = nullptr;
    game::PlayerFetchData* fetch = nullptr;
    game::LoginScreen* login = nullptr;
    eng::Object* namePopup = nullptr;
};

}  // namespace signintest
