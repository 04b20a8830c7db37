/*
 * Records the Facebook link, shows the screen that waited for it and fades out; the flag is set
 * first so that the screen finds the account already kept.
 */
#include "game/profile/fb_success_popup.hpp"

#include "engine/object.hpp"
#include "game/ui/closing_script.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/playfab_manager.hpp"

namespace game {

void FBSuccessPopup::ClosePopup() {
    if (PlayfabManager* p = PlayfabManager::Instance()) p->isLoggedInWithFacebook = true;
    if (AccountUpgradeScreen* upgrade = AccountUpgradeScreen::Instance()) upgrade->ActivatePausedObjectOnComplete();
    FadeOutPopup(*this, &object());
}

ENG_COMPONENT(FBSuccessPopup);

}  // namespace game
