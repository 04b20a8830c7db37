#pragma once
// The sign-in screen of the first scene. Holds, for now, what the gateway calls when a
// social-network sign-in succeeds; the automatic sign-in and its buttons come with the
// sign-in screens.
#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class LoginScreen : public eng::Component {
public:
    eng::Ref<eng::Object> ConnectionPopup;
    eng::Ref<eng::Object> FBConnectionSuccess;

    // The social-network sign-in went through: the connecting popup gives way to the success panel.
    void FBSuccess();

    static void describe(eng::Describe<LoginScreen>& d) {
        d.field("ConnectionPopup", &LoginScreen::ConnectionPopup);
        d.field("FBConnectionSuccess", &LoginScreen::FBConnectionSuccess);
        d.method("FBSuccess", &LoginScreen::FBSuccess);
    }
};

}  // namespace game
