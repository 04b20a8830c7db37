#include "game/profile/login_screen.hpp"

namespace game {

void LoginScreen::FBSuccess() {
    eng::SetActiveSelf(ConnectionPopup.get(), false);
    eng::SetActiveSelf(FBConnectionSuccess.get(), true);
}

ENG_COMPONENT(LoginScreen);

}  // namespace game
